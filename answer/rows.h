// One answer per plate number: what it is, and how it is printed. Pure
// functions of their arguments: safe from any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "answer/answer_book.h"
#include "answer/codes.h"
#include "answer/schema.h"
#include "lookup/plate_number.h"

namespace varnolix {

struct RowAnswer {
    Status status = Status::Invalid;
    ParsedPlate plate;                   // its kind, prefix and shape
    const PrefixTexts* texts = nullptr;  // the prefix's texts, when it has a prefix
    std::string_view province;           // UTF-8, as the 2018 table labels it; empty when the number names none
    std::string_view provinceName;       // the same province as the division list names it
    std::string_view provinceCode;       // and its division code
    RowError error = RowError::None;     // why an invalid row is invalid
    std::string_view errorText;          // how it says so: WordsOf(error).text, or a fuller text the caller keeps
    bool decoded = false;                // the row was read: short enough and UTF-8
    bool shownAsIs = false;  // read, and echoed as it is in both forms: no control character, quote or backslash

    // Sets the error, with its own words or, where the caller has them and
    // keeps them alive, fuller ones (the byte at fault, say).
    void Fail(RowError why, std::string_view text = {}) noexcept {
        status = Status::Invalid;
        error = why;
        errorText = text.empty() ? WordsOf(why).text : text;
    }
};

// Longest row read, in bytes; no plate number comes near it.
inline constexpr std::size_t MaxRowBytes = 256;

// UTF-16 units of a row longer than MaxRowBytes that its answer shows,
// followed by an ellipsis.
inline constexpr std::size_t EchoLimit = 64;

// Answers one row of UTF-8 text (no line break) from `book`. Returns an
// invalid answer, with its reason, for bytes that are not UTF-8 or a row
// that is no plate number; a plate of an issuer outside the table (embassy,
// armed police …) is not-found with its kind.
RowAnswer AnswerRow(std::string_view row, const AnswerBook& book);

// The answer for a row longer than MaxRowBytes, which is not read.
RowAnswer OverlongRow() noexcept;

// Returns `input` as an answer shows a row it does not echo as it is:
// decoded with U+FFFD for the first byte of each invalid sequence, and, for
// a row longer than MaxRowBytes, only its first EchoLimit units followed by
// an ellipsis.
std::u16string ShownInput(std::string_view input);

// Returns the note on a valid row: that the number's shape is not a plate's,
// or none; none for an invalid row.
RowNote NoteOf(const RowAnswer& answer) noexcept;

// Returns the text of a row's note column: an invalid row's errorText, or
// the text of NoteOf(answer); empty when there is neither.
std::string_view NoteText(const RowAnswer& answer) noexcept;

// Returns the text of `field` of the answer, as a plain row's or a table's
// column holds it, in UTF-8 (Input, which is the row's own, excepted:
// empty). Points into `answer`'s texts or at constants.
std::string_view FieldText(Field field, const RowAnswer& answer) noexcept;

// Appends the answer as one line of PlainColumns, tab-separated. `input` is
// echoed with invalid UTF-8 and control characters shown as U+FFFD so that
// columns stay intact.
void AppendPlainRow(std::string& out, std::string_view input, const RowAnswer& answer);

// What a JSON row holds before the echo of an input that is shown as it is.
inline constexpr std::string_view JsonRowHead = R"({"input":")";

// Appends the answer as one JSON object of JsonFields and a line break.
void AppendJsonRow(std::string& out, std::string_view input, const RowAnswer& answer);

}  // namespace varnolix
