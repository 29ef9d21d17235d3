/*
 * Runs a file's bytes through the table engine, gathers what it reports into a TableRun, and turns
 * that run into Python values: an exception carrying the problem's details, or lists of record
 * fields. Events receives the engine's callbacks and writes counts, notices and the output's shape
 * into the run it is bound to, so it must not outlive that run. AnnotateFileBytes keeps the file
 * in its own form. AnnotateFileText first flattens a workbook sheet to delimited text and forces
 * UTF-8 output, so that Records can split that output with run.delimiter.
 */
#include "table_files.h"

#include <optional>
#include <utility>

#include "answer/utf8.h"
#include "tables/file_annotation.h"
#include "tables/records.h"
#include "tables/sheets.h"
#include "tables/streams.h"
#include "texts.h"
#include "values.h"

namespace py = pybind11;

namespace varnolix::python {
namespace {

using tables::TableError;
using tables::WorkbookError;

class Events final : public tables::TableEvents {
public:
    explicit Events(TableRun& run) : run_(run) {}

    void Answered(std::string_view /*name*/, std::uint64_t /*row*/, Status status, const ParsedPlate& /*plate*/,
                  std::string_view /*error*/) override {
        // The status indexes counts directly, so each Status value must be below StatusCount.
        ++run_.counts[static_cast<std::size_t>(status)];
    }
    // Notices are kept in the order the engine reports them.
    void Noted(std::string_view /*name*/, tables::TableNotice notice, std::uint64_t row,
               std::string_view detail) override {
        run_.notices.push_back({notice, row, std::string(detail)});
    }
    // If this is never called, TableRun keeps its tab delimiter and a zero aboveData.
    void Shaped(char delimiter, std::uint64_t aboveData) override {
        run_.delimiter = delimiter;
        run_.aboveData = aboveData;
    }

private:
    TableRun& run_;
};

// Decoding lossily first means bytes that are not valid UTF-8 cannot make NewText's strict decode
// fail; the new reference it returns is stolen, not shared.
py::object Text(std::string_view text) {
    return py::reinterpret_steal<py::object>(NewText(ToUtf8(DecodeUtf8Lossy(text))));
}

}  // namespace

TableRun AnnotateFileBytes(std::string_view bytes, std::string_view name, tables::TableOptions options,
                           std::string_view sheet) {
    TableRun run;
    Events events(run);
    tables::FileAnnotation annotation = tables::AnnotateFile(Book(), bytes, name, std::move(options), sheet, events);
    // The engine's results are moved into the run alongside what Events already recorded.
    run.problem = std::move(annotation.problem);
    run.workbookError = annotation.workbookError;
    run.sheets = std::move(annotation.sheets);
    run.output = std::move(annotation.bytes);
    return run;
}

TableRun AnnotateFileText(std::string_view bytes, std::string_view name, tables::TableOptions options,
                          std::string_view sheet) {
    TableRun run;
    // UTF-8 without a BOM lets Records and Python read the output as plain text.
    options.outputEncoding = tables::Encoding::Utf8;
    options.bom = false;
    std::string text;
    WorkbookError readError = WorkbookError::None;
    if (tables::IsWorkbookName(name)) {
        tables::WorkbookReader reader;
        if (const WorkbookError error = reader.Open(bytes); error != WorkbookError::None) {
            run.problem.error = TableError::NotWorkbook;
            run.workbookError = error;
            return run;
        }
        // An empty sheet means "1", the first sheet by number.
        const std::optional<std::size_t> index = reader.FindSheet(sheet.empty() ? std::string_view("1") : sheet);
        if (!index) {
            run.problem.error = TableError::NoSuchSheet;
            // The names are kept so RaiseProblem can list them in its message.
            run.sheets = reader.SheetNames();
            return run;
        }
        // The delimiter is fixed before the sheet is read, so the cells are joined with the same
        // character the annotator will split on. For example, with no delimiter given and a
        // default of ',', both use ','.
        const char delimiter = options.delimiter.value_or(options.defaultDelimiter);
        options.delimiter = delimiter;
        // A read error does not stop the run: the text read so far is still annotated, and the
        // error is reported only if the annotator found no problem of its own.
        readError = tables::SheetText(reader, *index, delimiter, text, nullptr);
    } else {
        text = bytes;
    }
    Events events(run);
    tables::StringSink sink;
    tables::StringSource source(std::move(text));
    {
        // Add returns the problem that stopped the run, and Flush pushes out what the annotator
        // still holds. The block ends the annotator before sink.text is moved out below.
        tables::TableAnnotator annotator(Book(), std::move(options), sink, events);
        run.problem = annotator.Add(source, name);
        annotator.Flush();
    }
    if (run.problem.error == TableError::None && readError != WorkbookError::None) {
        run.problem.error = TableError::NotWorkbook;
        run.workbookError = readError;
    }
    run.output = std::move(sink.text);
    return run;
}

void RaiseProblem(const TableRun& run, std::string_view name, py::handle error) {
    const tables::TableProblem& problem = run.problem;
    if (problem.error == TableError::None) {
        return;
    }
    const Words& words = tables::WordsOf(problem.error);
    std::string message = std::string(name) + " " + std::string(words.text);
    if (problem.row > 0) {
        message += " (row " + std::to_string(problem.row);
        if (problem.line > 0 && problem.line != problem.row) {
            message += ", line " + std::to_string(problem.line);
        }
        message += ')';
    }
    if (run.workbookError != WorkbookError::None) {
        message += ": " + std::string(tables::WorkbookErrorText(run.workbookError));
    }
    if (problem.error == TableError::NoSuchField) {
        // The GB18030 hint is given instead of a suggested field name, never together with one.
        if (problem.maybeGb18030) {
            message += " (it is not UTF-8, but reads as GB18030: give encoding='gb18030' or encoding='auto')";
        } else if (!problem.nearest.empty()) {
            message += " (did you mean '" + problem.nearest + "'?)";
        }
    }
    if (problem.error == TableError::NoSuchSheet && !run.sheets.empty()) {
        message += " (its sheets:";
        for (std::size_t i = 0; i < run.sheets.size(); ++i) {
            message += (i == 0 ? " " : ", ") + run.sheets[i];
        }
        message += ')';
    }
    py::list header;
    for (const std::string& column : problem.header) {
        header.append(Text(column));
    }
    py::list sheets;
    for (const std::string& sheet : run.sheets) {
        sheets.append(Text(sheet));
    }
    // Calling the class builds the exception instance. A zero row, line or errno becomes None,
    // meaning unknown.
    py::object raised = error(Text(message));
    raised.attr("code") = py::str(std::string(words.code));
    raised.attr("label") = Text(words.label);
    raised.attr("row") = problem.row > 0 ? py::object(py::int_(problem.row)) : py::object(py::none());
    raised.attr("line") = problem.line > 0 ? py::object(py::int_(problem.line)) : py::object(py::none());
    raised.attr("nearest") = problem.nearest.empty() ? py::object(py::none()) : Text(problem.nearest);
    raised.attr("header") = header;
    raised.attr("sheets") = sheets;
    raised.attr("errno") =
        problem.systemError != 0 ? py::object(py::int_(problem.systemError)) : py::object(py::none());
    // The exception is set in Python first; error_already_set then carries it out through pybind11
    // unchanged.
    PyErr_SetObject(error.ptr(), raised.ptr());
    throw py::error_already_set();
}

// Reads the output back record by record, including any title and header rows. Reading stops at
// the first result that is not a record.
py::list Records(const TableRun& run) {
    py::list records;
    tables::StringSource source(run.output);
    tables::RecordReader reader(source, run.delimiter);
    tables::Record record;
    while (reader.Next(record) == tables::RecordReader::Result::Record) {
        py::list fields;
        for (const std::string& field : tables::Fields(record.text, run.delimiter)) {
            fields.append(Text(field));
        }
        records.append(std::move(fields));
    }
    return records;
}

}  // namespace varnolix::python
