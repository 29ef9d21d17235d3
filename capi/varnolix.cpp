// The C API over the answer library: each call makes its answer in a string
// of its own and copies it into the caller's buffer; the constants are made
// once. No exception leaves a call.
#include "varnolix/varnolix.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/answer_book.h"
#include "answer/codes.h"
#include "answer/listings.h"
#include "answer/rows.h"
#include "answer/schema.h"
#include "answer/utf8.h"
#include "lookup/current_areas.h"
#include "lookup/plate_number.h"
#include "lookup/plate_query.h"
#include "lookup/search.h"
#include "lookup/version.h"

namespace {

using varnolix::AnswerBook;

// Made on first use, then only read: shared by every thread.
const AnswerBook& Book() {
    static const AnswerBook book;
    return book;
}

// `length` bytes of text at `text`, which may be NULL only when empty.
bool Text(const char* text, size_t length, std::string_view& view) noexcept {
    if (text == nullptr && length != 0) {
        return false;
    }
    view = length == 0 ? std::string_view() : std::string_view(text, length);
    return true;
}

// Copies `answer` into the caller's buffer as the header says.
varnolix_result Give(std::string_view answer, char* out, size_t capacity, size_t* needed) noexcept {
    if (out == nullptr && capacity != 0) {
        return VARNOLIX_INVALID_ARGUMENT;
    }
    if (needed != nullptr) {
        *needed = answer.size() + 1;
    }
    if (capacity < answer.size() + 1) {
        if (capacity > 0) {
            out[0] = '\0';
        }
        return VARNOLIX_BUFFER_TOO_SMALL;
    }
    if (!answer.empty()) {
        std::memcpy(out, answer.data(), answer.size());
    }
    out[answer.size()] = '\0';
    return VARNOLIX_OK;
}

// Runs `make`, which makes an answer, and gives it.
template <typename Make>
varnolix_result Made(char* out, size_t capacity, size_t* needed, Make&& make) {
    std::string answer;
    const varnolix_result made = make(answer);
    if (made != VARNOLIX_OK) {
        Give({}, out, capacity, nullptr);
        return made;
    }
    return Give(answer, out, capacity, needed);
}

// Made(), every exception becoming a result. A build without exceptions (the
// web page's engine) has none to catch: there, running out of memory ends
// the program, as it does in all of that build.
template <typename Make>
varnolix_result Answer(char* out, size_t capacity, size_t* needed, Make&& make) noexcept {
#if defined(__cpp_exceptions)
    try {
        return Made(out, capacity, needed, make);
    } catch (const std::bad_alloc&) {
        return VARNOLIX_OUT_OF_MEMORY;
    } catch (...) {
        return VARNOLIX_INTERNAL_ERROR;
    }
#else
    return Made(out, capacity, needed, make);
#endif
}

// A constant text made once by `make`; an empty text should making it fail.
template <typename Make>
const char* Constant(Make&& make) noexcept {
#if defined(__cpp_exceptions)
    try {
        static const std::string text = make();
        return text.c_str();
    } catch (...) {
        return "";
    }
#else
    static const std::string text = make();
    return text.c_str();
#endif
}

// Appends the answer row of `row` in `form` (JSON or plain), with its line
// break, as varnolix-lookup prints it.
void AppendRow(std::string& out, std::string_view row, varnolix_form form) {
    const varnolix::RowAnswer answer = varnolix::AnswerRow(row, Book());
    if (form == VARNOLIX_FORM_JSON) {
        varnolix::AppendJsonRow(out, row, answer);
    } else {
        varnolix::AppendPlainRow(out, row, answer);
    }
}

void AppendJsonText(std::string& out, std::string_view text) {
    varnolix::AppendJsonString(out, varnolix::DecodeUtf8Lossy(text));
}

}  // namespace

extern "C" {

const char* varnolix_result_text(varnolix_result result) {
    switch (result) {
        case VARNOLIX_OK:
            return "done";
        case VARNOLIX_BUFFER_TOO_SMALL:
            return "buffer too small";
        case VARNOLIX_INVALID_ARGUMENT:
            return "invalid argument";
        case VARNOLIX_NOT_FOUND:
            return "not found";
        case VARNOLIX_OUT_OF_MEMORY:
            return "out of memory";
        case VARNOLIX_INTERNAL_ERROR:
            return "internal error";
        case VARNOLIX_RESULT_RANGE_:
            break;
    }
    return "unknown result";
}

const char* varnolix_version(void) {
    static constexpr std::string_view Version = varnolix::ProgramVersion;
    return Version.data();  // a literal: NUL-terminated
}

const char* varnolix_data_dates(void) {
    return Constant([] {
        std::string dates;
        varnolix::AppendDataDatesJson(dates);
        return dates;
    });
}

const char* varnolix_plain_columns(void) {
    return Constant([] { return varnolix::ColumnNames(varnolix::PlainColumns, "\t"); });
}

const char* varnolix_table_columns(void) {
    return Constant([] { return varnolix::ColumnNames(varnolix::TableColumns, "\t"); });
}

const char* varnolix_schema(void) {
    return Constant([] {
        std::string text = R"({"fields":[)";
        for (std::size_t i = 0; i < varnolix::FieldCount; ++i) {
            const varnolix::FieldDeclaration& field = varnolix::Declaration(static_cast<varnolix::Field>(i));
            text += i == 0 ? R"({"name":)" : R"(,{"name":)";
            AppendJsonText(text, field.name);
            text += R"(,"json":)";
            AppendJsonText(text, field.json);
            text += R"(,"meaning":)";
            AppendJsonText(text, varnolix::MeaningOf(static_cast<varnolix::Field>(i)));
            text += R"(,"label":)";
            AppendJsonText(text, field.label);
            text += '}';
        }
        text += R"(],"codes":{)";
        varnolix::CodeFamily family = varnolix::CodeFamily::Count;
        for (const varnolix::CodeWords& entry : varnolix::AllCodes()) {
            if (entry.family != family) {
                text += family == varnolix::CodeFamily::Count ? "" : "},";
                family = entry.family;
                AppendJsonText(text, varnolix::FamilyName(family));
                text += ":{";
            } else {
                text += ',';
            }
            AppendJsonText(text, entry.words->code);
            text += R"(:{"text":)";
            AppendJsonText(text, entry.words->text);
            text += R"(,"label":)";
            AppendJsonText(text, entry.words->label);
            text += '}';
        }
        text += "}}}";
        return text;
    });
}

varnolix_result varnolix_label(const char* code, size_t length, char* out, size_t capacity, size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view text;
        if (!Text(code, length, text)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        const varnolix::Words* words = varnolix::WordsOfCode(text);
        if (words == nullptr) {
            return VARNOLIX_NOT_FOUND;
        }
        answer = words->label;
        return VARNOLIX_OK;
    });
}

varnolix_result varnolix_lookup(const char* number, size_t length, varnolix_form form, char* out, size_t capacity,
                                size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view row;
        if (!Text(number, length, row) || (form != VARNOLIX_FORM_JSON && form != VARNOLIX_FORM_PLAIN)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        AppendRow(answer, row, form);
        answer.pop_back();  // the line break
        return VARNOLIX_OK;
    });
}

varnolix_result varnolix_query_plate(const char* abbreviation, size_t abbreviation_length, const char* letter,
                                     size_t letter_length, char* out, size_t capacity, size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view first;
        std::string_view second;
        if (!Text(abbreviation, abbreviation_length, first) || !Text(letter, letter_length, second)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        const std::vector<std::u16string_view> lines =
            varnolix::QueryByPlate(varnolix::DecodeUtf8Lossy(first), varnolix::DecodeUtf8Lossy(second));
        const bool found = !lines.empty();
        std::string input(first);
        input += second;
        varnolix::AppendQueryJson(answer, input, found, lines);
        answer.pop_back();
        return VARNOLIX_OK;
    });
}

varnolix_result varnolix_query_place(const char* place, size_t length, char* out, size_t capacity, size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view text;
        if (!Text(place, length, text)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        const std::vector<std::u16string_view> lines = varnolix::QueryByRegion(varnolix::DecodeUtf8Lossy(text));
        const bool found = !lines.empty();
        varnolix::AppendQueryJson(answer, text, found, lines);
        answer.pop_back();
        return VARNOLIX_OK;
    });
}

varnolix_result varnolix_areas(const char* query, size_t length, char* out, size_t capacity, size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view text;
        if (!Text(query, length, text)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        for (const varnolix::CurrentArea* area : varnolix::SearchCurrentAreas(varnolix::DecodeUtf8Lossy(text))) {
            varnolix::AppendCurrentAreaJson(answer, *area, Book());
        }
        return VARNOLIX_OK;
    });
}

varnolix_result varnolix_lookup_many(const char* numbers, size_t length, varnolix_form form, char* out, size_t capacity,
                                     size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view rows;
        if (!Text(numbers, length, rows) || (form != VARNOLIX_FORM_JSON && form != VARNOLIX_FORM_PLAIN)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        while (!rows.empty()) {
            const std::size_t end = rows.find('\n');
            std::string_view row = rows.substr(0, end);
            rows.remove_prefix(end == std::string_view::npos ? rows.size() : end + 1);
            if (end != std::string_view::npos && !row.empty() && row.back() == '\r') {
                row.remove_suffix(1);
            }
            AppendRow(answer, row, form);
        }
        return VARNOLIX_OK;
    });
}

varnolix_result varnolix_search(const char* text, size_t length, char* out, size_t capacity, size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view query;
        if (!Text(text, length, query)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        const AnswerBook& book = Book();
        varnolix::AppendSearchJson(answer, query, varnolix::Search(varnolix::DecodeUtf8Lossy(query), book.Index()),
                                   book);
        answer.pop_back();
        return VARNOLIX_OK;
    });
}

const char* varnolix_keyboard(void) {
    return Constant([] {
        const varnolix::PlateKeys keys = varnolix::PlateKeyboard();
        std::string text;
        char separator = '{';
        for (const auto& [name, group] :
             {std::pair{R"("heads":)", keys.heads}, std::pair{R"("serials":)", keys.serials},
              std::pair{R"("suffixes":)", keys.suffixes}}) {
            text += separator;
            text += name;
            varnolix::AppendJsonStrings(text, group);
            separator = ',';
        }
        text += '}';
        return text;
    });
}

varnolix_result varnolix_keys(const char* text, size_t length, char* out, size_t capacity, size_t* needed) {
    return Answer(out, capacity, needed, [&](std::string& answer) {
        std::string_view typed;
        if (!Text(text, length, typed)) {
            return VARNOLIX_INVALID_ARGUMENT;
        }
        varnolix::AppendJsonStrings(answer,
                                    varnolix::KeysThatMayFollow(varnolix::DecodeUtf8Lossy(typed), Book().Index()));
        return VARNOLIX_OK;
    });
}

}  // extern "C"
