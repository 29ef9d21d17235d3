// varnolix._varnolix: the answer library and the table engine for Python.
// The package varnolix (python/varnolix/__init__.py) is what people call;
// this module gives it the answers, the schema and the tables.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/codes.h"
#include "answer/listings.h"
#include "answer/people.h"
#include "answer/rows.h"
#include "answer/schema.h"
#include "answer/utf8.h"
#include "batch.h"
#include "lookup/current_areas.h"
#include "lookup/search.h"
#include "lookup/version.h"
#include "table_files.h"
#include "tables/encoding.h"
#include "texts.h"
#include "values.h"

namespace py = pybind11;

namespace varnolix::python {
namespace {

// A str's bytes as the library reads them, kept for the answer's printed
// forms: of a row too long to answer, only as many as show it.
struct RowBytes {
    std::string bytes;
    bool surrogate = false;
};

RowBytes BytesOf(const py::handle& text, std::string_view function) {
    if (!PyUnicode_Check(text.ptr())) {
        throw py::type_error(std::string(function) + "() takes a str, not " + Py_TYPE(text.ptr())->tp_name);
    }
    if (PyUnicode_READY(text.ptr()) != 0) {
        throw py::error_already_set();
    }
    RowBytes row;
    std::string scratch;
    const std::string_view bytes = Utf8Of(text.ptr(), scratch, MaxRowBytes, row.surrogate);
    row.bytes = bytes.substr(0, MaxRowBytes + 4);
    return row;
}

py::str Str(std::string_view utf8) {
    return py::reinterpret_steal<py::str>(NewText(utf8));
}

py::str Str(std::u16string_view text) {
    return py::reinterpret_steal<py::str>(NewText(text));
}

std::string WithoutLineBreak(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The answer to one plate number: every field of the schema.
class Answer {
public:
    Answer(const py::handle& text, RowBytes row)
        : source_(py::reinterpret_borrow<py::object>(text)), row_(std::move(row.bytes)) {
        const RowAnswer answer = Row();
        for (std::size_t i = 0; i < FieldCount; ++i) {
            if (i != static_cast<std::size_t>(Field::Input)) {
                values_[i] = ValueOf(i, answer);
            }
        }
        py::object& input = values_[static_cast<std::size_t>(Field::Input)];
        if (!answer.decoded) {
            input = Str(ShownInput(row_));
        } else if (row.surrogate || !PyUnicode_CheckExact(text.ptr())) {
            input = Str(row_);
        } else {
            input = source_;
        }
    }

    [[nodiscard]] const py::object& Value(std::size_t field) const { return values_[field]; }

    [[nodiscard]] RowAnswer Row() const { return AnswerRow(row_, Book()); }

    [[nodiscard]] py::dict ToDict() const {
        py::dict fields;
        for (std::size_t i = 0; i < FieldCount; ++i) {
            fields[py::str(std::string(Declaration(static_cast<Field>(i)).name))] = values_[i];
        }
        return fields;
    }

    [[nodiscard]] std::string Json() const {
        std::string out;
        AppendJsonRow(out, row_, Row());
        return WithoutLineBreak(std::move(out));
    }

    [[nodiscard]] std::string Plain() const {
        std::string out;
        AppendPlainRow(out, row_, Row());
        return WithoutLineBreak(std::move(out));
    }

    [[nodiscard]] py::dict Labels() const {
        py::dict labels;
        for (std::size_t i = 0; i < FieldCount; ++i) {
            const auto field = static_cast<Field>(i);
            if (!HoldsCode(field) || values_[i].is_none()) {
                continue;
            }
            if (const Words* words = WordsOfCode(py::cast<std::string>(values_[i])); words != nullptr) {
                labels[py::str(std::string(Declaration(field).name))] = Str(words->label);
            }
        }
        return labels;
    }

    [[nodiscard]] py::dict ForPeople() const {
        const PeopleAnswer people = varnolix::ForPeople(Row());
        py::list sentences;
        for (const std::string& sentence : people.sentences) {
            sentences.append(Str(sentence));
        }
        py::dict out;
        out["headline"] = Str(people.headline);
        out["sentences"] = sentences;
        return out;
    }

    [[nodiscard]] const py::object& Source() const { return source_; }

    [[nodiscard]] bool Equals(const Answer& other) const {
        for (std::size_t i = 0; i < FieldCount; ++i) {
            if (!values_[i].equal(other.values_[i])) {
                return false;
            }
        }
        return true;
    }

private:
    py::object source_;  // the str given
    std::string row_;    // its bytes, as answered
    std::array<py::object, FieldCount> values_;
};

Answer Lookup(const py::handle& text) {
    return {text, BytesOf(text, "lookup")};
}

// Today's area of one prefix, as varnolix-lookup --list --current shows it.
class Area {
public:
    explicit Area(const CurrentArea& current) : current_(&current) {
        for (std::size_t i = 0; i < AreaFields.size(); ++i) {
            values_[i] = AreaValueOf(AreaFields[i], current);
        }
    }

    [[nodiscard]] const py::object& Value(std::size_t i) const { return values_[i]; }

    [[nodiscard]] py::dict ToDict() const {
        py::dict fields;
        for (std::size_t i = 0; i < AreaFields.size(); ++i) {
            fields[py::str(std::string(Declaration(AreaFields[i]).name))] = values_[i];
        }
        return fields;
    }

    [[nodiscard]] std::string Json() const {
        std::string out;
        AppendCurrentAreaJson(out, *current_, Book());
        return WithoutLineBreak(std::move(out));
    }

    [[nodiscard]] bool Equals(const Area& other) const { return current_ == other.current_; }

private:
    const CurrentArea* current_;
    std::array<py::object, AreaFields.size()> values_;
};

py::tuple Areas(const std::vector<const CurrentArea*>& areas) {
    py::tuple out(areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        out[i] = py::cast(Area(*areas[i]));
    }
    return out;
}

// What a search box's text asks for, and what answers it.
struct SearchResult {
    py::object query;
    std::string kind;
    py::object answer;
    py::tuple areas;
    py::tuple lines;
    std::string json;
};

SearchResult Search(const py::handle& text) {
    RowBytes row = BytesOf(text, "search");
    std::u16string decoded;
    if (row.surrogate || row.bytes.size() > MaxRowBytes || !DecodeUtf8(row.bytes, decoded)) {
        // The whole text, for a search of more than a row's length.
        Py_ssize_t size = 0;
        const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
        if (bytes == nullptr) {
            PyErr_Clear();
            throw py::value_error("search() takes text that is UTF-8: this one holds a lone surrogate");
        }
        row.bytes.assign(bytes, static_cast<std::size_t>(size));
        DecodeUtf8(row.bytes, decoded);
    }
    const QueryAnswer query = varnolix::Search(decoded, Book().Index());
    SearchResult result;
    result.query = py::reinterpret_borrow<py::object>(text);
    result.kind = CodeOf(query.kind);
    result.answer = query.kind == QueryKind::Number || query.kind == QueryKind::Prefix
                        ? py::cast(Answer(text, RowBytes{row.bytes.substr(0, MaxRowBytes + 4), false}))
                        : py::none();
    result.areas = Areas(query.prefixes);
    result.lines = py::tuple(query.lines.size());
    for (std::size_t i = 0; i < query.lines.size(); ++i) {
        result.lines[i] = Str(query.lines[i]);
    }
    AppendSearchJson(result.json, row.bytes, query, Book());
    result.json = WithoutLineBreak(std::move(result.json));
    return result;
}

py::tuple CurrentAreasNamed(const std::optional<py::handle>& query) {
    std::vector<const CurrentArea*> areas;
    if (!query) {
        for (const CurrentArea& area : CurrentAreas()) {
            areas.push_back(&area);
        }
        return Areas(areas);
    }
    const RowBytes row = BytesOf(*query, "current_areas");
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(query->ptr(), &size);
    std::u16string decoded;
    if (row.surrogate || bytes == nullptr ||
        !DecodeUtf8(std::string_view(bytes, static_cast<std::size_t>(size)), decoded)) {
        PyErr_Clear();
        throw py::value_error("current_areas() takes text that is UTF-8: this one holds a lone surrogate");
    }
    return Areas(SearchCurrentAreas(decoded));
}

// The columns named `names` (every field when None), or a table's answer
// columns when `table` is true.
std::pair<std::vector<std::size_t>, std::vector<std::string>> ColumnsNamed(const std::optional<py::iterable>& names,
                                                                           bool table) {
    std::vector<std::size_t> columns;
    std::vector<std::string> shown;
    if (table) {
        for (const Field field : TableColumns) {
            columns.push_back(TableColumnOf(field));
            shown.emplace_back(Declaration(field).name);
        }
        return {columns, shown};
    }
    if (!names) {
        for (std::size_t i = 0; i < FieldCount; ++i) {
            columns.push_back(i);
            shown.emplace_back(Declaration(static_cast<Field>(i)).name);
        }
        return {columns, shown};
    }
    for (const py::handle name : *names) {
        if (!py::isinstance<py::str>(name)) {
            throw py::type_error("field names are str");
        }
        const auto wanted = py::cast<std::string>(name);
        std::size_t found = FieldCount;
        for (std::size_t i = 0; i < FieldCount; ++i) {
            if (Declaration(static_cast<Field>(i)).name == wanted) {
                found = i;
            }
        }
        if (found == FieldCount) {
            throw py::key_error("no field named " + wanted);
        }
        columns.push_back(found);
        shown.push_back(wanted);
    }
    return {columns, shown};
}

py::tuple AnswerColumnsNamed(const py::handle& rows, const std::optional<py::iterable>& names, bool table,
                             const py::tuple& missing, bool cells, bool arrays, std::size_t threads) {
    const auto [columns, shown] = ColumnsNamed(names, table);
    BatchOptions options;
    options.cells = cells;
    options.arrays = arrays;
    options.threads = threads;
    return py::make_tuple(py::tuple(py::cast(shown)), AnswerColumns(rows, columns, missing, options));
}

// The table options from the package's keyword arguments.
tables::TableOptions TableOptionsOf(const py::object& field, bool header, std::optional<std::size_t> skip,
                                    const std::optional<std::string>& delimiter,
                                    const std::optional<std::string>& encoding,
                                    const std::optional<std::string>& outputEncoding, bool bom, char defaultDelimiter) {
    tables::TableOptions options;
    if (py::isinstance<py::bool_>(field)) {
        throw py::type_error("field is a column's name (str) or number from 1 (int), not bool");
    }
    if (py::isinstance<py::int_>(field)) {
        const auto number = py::cast<long long>(field);
        if (number < 1) {
            throw py::value_error("field numbers count from 1");
        }
        options.fieldNumber = static_cast<std::size_t>(number);
    } else if (py::isinstance<py::str>(field)) {
        options.fieldName = py::cast<std::string>(field);
        if (options.fieldName.empty()) {
            throw py::value_error("field is an empty name");
        }
    } else {
        throw py::type_error("field is a column's name (str) or number from 1 (int)");
    }
    options.header = header;
    options.skip = skip;
    if (delimiter) {
        const std::string& given = *delimiter;
        if (given == "tab" || given == "\t") {
            options.delimiter = '\t';
        } else if (given == "," || given == ";" || given == "|") {
            options.delimiter = given[0];
        } else {
            throw py::value_error("delimiter is one of ',', ';', '|', 'tab', not '" + given + "'");
        }
    }
    options.defaultDelimiter = defaultDelimiter;
    if (encoding) {
        if (*encoding == "auto") {
            options.encodingRule = tables::EncodingRule::Auto;
        } else if (const std::optional<tables::Encoding> named = tables::EncodingNamed(*encoding); named) {
            options.encodingRule = tables::EncodingRule::Given;
            options.encoding = *named;
        } else {
            throw py::value_error("no encoding named '" + *encoding +
                                  "' (utf-8, gb18030, gbk, utf-16le, utf-16be, auto)");
        }
    }
    if (outputEncoding) {
        const std::optional<tables::Encoding> named = tables::EncodingNamed(*outputEncoding);
        if (!named) {
            throw py::value_error("no encoding named '" + *outputEncoding + "'");
        }
        options.outputEncoding = *named;
    }
    options.bom = bom;
    return options;
}

py::dict Counts(const TableRun& run) {
    py::dict counts;
    for (std::size_t i = 0; i < StatusCount; ++i) {
        counts[py::str(std::string(CodeOf(static_cast<Status>(i))))] = run.counts[i];
    }
    return counts;
}

py::list Notices(const TableRun& run) {
    py::list notices;
    for (const TableRun::Notice& notice : run.notices) {
        const Words& words = tables::WordsOf(notice.notice);
        notices.append(py::make_tuple(std::string(words.code), Str(words.text), Str(words.label),
                                      notice.row > 0 ? py::object(py::int_(notice.row)) : py::object(py::none()),
                                      Str(ToUtf8(DecodeUtf8Lossy(notice.detail)))));
    }
    return notices;
}

std::string NameOf(const py::handle& name) {
    bool surrogate = false;
    std::string scratch;
    if (!PyUnicode_Check(name.ptr())) {
        throw py::type_error("a file's name is a str");
    }
    return std::string(Utf8Of(name.ptr(), scratch, std::numeric_limits<std::size_t>::max() - 8, surrogate));
}

}  // namespace
}  // namespace varnolix::python

PYBIND11_MODULE(VARNOLIX_PYTHON_MODULE, m) {
    using namespace varnolix;
    using namespace varnolix::python;
    m.doc() = "The compiled part of the package varnolix; call the package's functions instead.";

    // Errors and warnings: the package's own classes, made here so that this
    // module can raise them.
    const auto error = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "varnolix.Error", "What the library could not do; `code` is its stable code for programs.", PyExc_Exception,
        nullptr));
    const auto tableError = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "varnolix.TableError",
        "A table that could not be read or annotated whole: `code` (no-such-field, unclosed-quote …), `label` "
        "(the same in Chinese), `row` and `line` where it stopped, `nearest` (a header name near the one asked "
        "for), `header` and `sheets` (what the table has), `errno` (the system's, for a failed read or write).",
        error.ptr(), nullptr));
    const auto tableWarning = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "varnolix.TableWarning",
        "Something about a table worth knowing that stops nothing (a byte-order mark that decided its encoding, "
        "bytes not valid in it); `code` is its stable code.",
        PyExc_UserWarning, nullptr));
    if (!error || !tableError || !tableWarning) {
        throw py::error_already_set();
    }
    error.attr("code") = py::none();
    m.attr("Error") = error;
    m.attr("TableError") = tableError;
    m.attr("TableWarning") = tableWarning;

    // The schema.
    py::list fields;
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        const FieldDeclaration& declaration = Declaration(field);
        fields.append(py::make_tuple(std::string(declaration.name), std::string(declaration.json),
                                     Str(MeaningOf(field)), Str(declaration.label), std::string(PythonType(field))));
    }
    m.attr("FIELDS") = py::tuple(fields);
    const auto names = [](const auto& columns) {
        py::list list;
        for (const Field field : columns) {
            list.append(std::string(Declaration(field).name));
        }
        return py::tuple(list);
    };
    m.attr("PLAIN_COLUMNS") = names(PlainColumns);
    m.attr("TABLE_COLUMNS") = names(TableColumns);
    m.attr("JSON_FIELDS") = names(JsonFields);
    m.attr("AREA_FIELDS") = names(AreaFields);
    m.attr("MAX_ROW_BYTES") = MaxRowBytes;

    py::class_<Answer> answer(m, "Answer", R"(The answer to one plate number, as varnolix-lookup gives it.

Every field of the schema is an attribute (varnolix.FIELDS lists them with
their meanings): a str, or None where the answer has nothing for it (as the
JSON row leaves the field out); `lines` is a tuple of the 2018 table's lines,
`since` an int, `seat` (latitude, longitude) in degrees. Codes (status, kind,
energy, area_status, colour, note_code, error_code) are stable ASCII codes;
labels() gives them in Chinese.)");
    answer.attr("__module__") = "varnolix";
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const FieldDeclaration& declaration = Declaration(static_cast<Field>(i));
        answer.def_property_readonly(
            std::string(declaration.name).c_str(), [i](const Answer& self) { return self.Value(i); },
            ToUtf8(DecodeUtf8Lossy(MeaningOf(static_cast<Field>(i)))).c_str());
    }
    answer.def("to_dict", &Answer::ToDict, "Returns every field by its name, in the schema's order.")
        .def("to_json", &Answer::Json,
             "Returns the answer as one JSON object, the row varnolix-lookup --json prints, without a line break.")
        .def("to_row", &Answer::Plain,
             "Returns the answer as the tab-separated row varnolix-lookup prints, without a line break.")
        .def("labels", &Answer::Labels,
             "Returns the Chinese (zh-CN) label of each field that holds a code, by the field's name: "
             "{'status': '2018 表中已查到', 'kind': '普通', …}; fields with no value are left out.")
        .def("for_people", &Answer::ForPeople,
             "Returns the answer in plain Chinese: {'headline': '粤B · 广东省深圳市', 'sentences': [...]}.")
        .def("__eq__",
             [](const Answer& self, const py::object& other) -> py::object {
                 if (!py::isinstance<Answer>(other)) {
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 }
                 return py::bool_(self.Equals(py::cast<const Answer&>(other)));
             })
        .def("__repr__",
             [](const Answer& self) {
                 std::string shown = "Answer(";
                 bool first = true;
                 for (std::size_t i = 0; i < FieldCount; ++i) {
                     const py::object& value = self.Value(i);
                     if (value.is_none() || (py::isinstance<py::tuple>(value) && py::len(value) == 0)) {
                         continue;
                     }
                     shown += first ? "" : ", ";
                     shown += std::string(Declaration(static_cast<Field>(i)).name) + "=" +
                              py::cast<std::string>(py::repr(value));
                     first = false;
                 }
                 return shown + ")";
             })
        .def("__reduce__", [](const Answer& self) {
            return py::make_tuple(py::module_::import("varnolix").attr("lookup"), py::make_tuple(self.Source()));
        });
    answer.attr("__hash__") = py::none();

    py::class_<Area> area(m, "Area",
                          R"(Where one plate prefix issues plates today, as varnolix-lookup --list --current shows it.

Its attributes are the answer's fields of the same names: prefix, lines (the
2018 table's lines of the prefix; none where the table lacks it), area, code,
area_status, since and seat.)");
    area.attr("__module__") = "varnolix";
    for (std::size_t i = 0; i < AreaFields.size(); ++i) {
        const FieldDeclaration& declaration = Declaration(AreaFields[i]);
        area.def_property_readonly(
            std::string(declaration.name).c_str(), [i](const Area& self) { return self.Value(i); },
            ToUtf8(DecodeUtf8Lossy(MeaningOf(AreaFields[i]))).c_str());
    }
    area.def("to_dict", &Area::ToDict, "Returns every field by its name.")
        .def("to_json", &Area::Json,
             "Returns the area as one JSON object, as varnolix-lookup --list --current --json prints it.")
        .def("__eq__",
             [](const Area& self, const py::object& other) -> py::object {
                 if (!py::isinstance<Area>(other)) {
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 }
                 return py::bool_(self.Equals(py::cast<const Area&>(other)));
             })
        .def("__repr__", [](const Area& self) {
            std::string shown = "Area(";
            for (std::size_t i = 0; i < AreaFields.size(); ++i) {
                shown += std::string(i == 0 ? "" : ", ") + std::string(Declaration(AreaFields[i]).name) + "=" +
                         py::cast<std::string>(py::repr(self.Value(i)));
            }
            return shown + ")";
        });
    area.attr("__hash__") = py::none();

    py::class_<SearchResult> search(m, "SearchResult", R"(What a search box's text asks for, and what answers it.

`kind` is what the text was taken for (plate-number, plate-prefix, province,
place, area, division-code, nothing); `answer` the Answer to a plate number
or prefix (None for the other kinds); `areas` the prefixes that answer, as
Area; `lines` the 2018 table's lines the window's query shows.)");
    search.attr("__module__") = "varnolix";
    search.def_readonly("query", &SearchResult::query, "the text searched for, as given")
        .def_readonly("kind", &SearchResult::kind, "what the text was taken for: a code")
        .def_readonly("answer", &SearchResult::answer, "the Answer to a plate number or prefix; None otherwise")
        .def_readonly("areas", &SearchResult::areas, "the prefixes that answer, as Area")
        .def_readonly("lines", &SearchResult::lines, "the 2018 table's lines the window's query shows")
        .def(
            "to_json", [](const SearchResult& self) { return self.json; },
            "Returns the result as varnolix-lookup --search --json prints it, without a line break.")
        .def("__repr__", [](const SearchResult& self) {
            return "SearchResult(query=" + py::cast<std::string>(py::repr(self.query)) + ", kind='" + self.kind +
                   "', areas=" + std::to_string(self.areas.size()) + ", lines=" + std::to_string(self.lines.size()) +
                   ")";
        });

    m.def("lookup", &Lookup, py::arg("text"));
    m.def(
        "search", [](const py::handle& text) { return python::Search(text); }, py::arg("text"));
    m.def("current_areas", &CurrentAreasNamed, py::arg("query") = py::none());
    m.def("answer_columns", &AnswerColumnsNamed, py::arg("rows"), py::arg("fields"), py::arg("table"),
          py::arg("missing"), py::arg("cells"), py::arg("arrays"), py::arg("threads"));
    m.def("version", [] { return std::string(ProgramVersion); });
    m.def("data_dates_json", [] {
        std::string out;
        AppendDataDatesJson(out);
        return out;
    });
    m.def(
        "data_dates_text",
        [](bool chinese) {
            std::string out;
            if (chinese) {
                AppendDataDatesTextZh(out);
            } else {
                AppendDataDatesText(out);
            }
            return Str(WithoutLineBreak(std::move(out)));
        },
        py::arg("chinese"));
    m.def("label", [](const py::str& code) {
        const Words* words = WordsOfCode(py::cast<std::string>(code));
        if (words == nullptr) {
            throw py::key_error(py::cast<std::string>(py::repr(code)));
        }
        return Str(words->label);
    });
    m.def("codes", [] {
        py::dict families;
        for (const CodeWords& entry : AllCodes()) {
            const py::str family(std::string(FamilyName(entry.family)));
            if (!families.contains(family)) {
                families[family] = py::dict();
            }
            py::dict words;
            words["text"] = Str(entry.words->text);
            words["label"] = Str(entry.words->label);
            const py::dict codes = families[family];
            codes[py::str(std::string(entry.words->code))] = words;
        }
        return families;
    });

    const auto table = [tableError](bool text, const py::bytes& data, const py::handle& name, const py::object& field,
                                    const std::optional<std::string>& sheet, bool header,
                                    std::optional<std::size_t> skip, const std::optional<std::string>& delimiter,
                                    const std::optional<std::string>& encoding,
                                    const std::optional<std::string>& outputEncoding, bool bom, bool csv) {
        const std::string shown = NameOf(name);
        tables::TableOptions options =
            TableOptionsOf(field, header, skip, delimiter, encoding, outputEncoding, bom, csv ? ',' : '\t');
        const std::string_view bytes = data;
        TableRun run;
        {
            const py::gil_scoped_release released;
            run = text ? AnnotateFileText(bytes, shown, std::move(options), sheet.value_or(""))
                       : AnnotateFileBytes(bytes, shown, std::move(options), sheet.value_or(""));
        }
        RaiseProblem(run, shown, tableError);
        py::dict out;
        out["counts"] = Counts(run);
        out["notices"] = Notices(run);
        if (text) {
            out["records"] = Records(run);
            out["above_data"] = run.aboveData;
        } else {
            out["output"] = py::bytes(run.output);
        }
        return out;
    };
    m.def(
        "annotate_table_bytes",
        [table](const py::bytes& data, const py::handle& name, const py::object& field,
                const std::optional<std::string>& sheet, bool header, std::optional<std::size_t> skip,
                const std::optional<std::string>& delimiter, const std::optional<std::string>& encoding,
                const std::optional<std::string>& outputEncoding, bool bom, bool csv) {
            return table(false, data, name, field, sheet, header, skip, delimiter, encoding, outputEncoding, bom, csv);
        },
        py::arg("data"), py::arg("name"), py::arg("field"), py::arg("sheet"), py::arg("header"), py::arg("skip"),
        py::arg("delimiter"), py::arg("encoding"), py::arg("output_encoding"), py::arg("bom"), py::arg("csv"));
    m.def(
        "read_table_records",
        [table](const py::bytes& data, const py::handle& name, const py::object& field,
                const std::optional<std::string>& sheet, bool header, std::optional<std::size_t> skip,
                const std::optional<std::string>& delimiter, const std::optional<std::string>& encoding, bool csv) {
            return table(true, data, name, field, sheet, header, skip, delimiter, encoding, std::nullopt, false, csv);
        },
        py::arg("data"), py::arg("name"), py::arg("field"), py::arg("sheet"), py::arg("header"), py::arg("skip"),
        py::arg("delimiter"), py::arg("encoding"), py::arg("csv"));
}
