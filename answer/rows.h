// One answer per plate number: what it is, and how it is printed. Pure
// functions of their arguments: safe from any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "answer/answer_book.h"
#include "lookup/plate_number.h"

namespace varnolix {

enum class Status : std::uint8_t { Found, NotFound, Invalid };

// The status's name as printed: "found", "not-found", "invalid".
std::string_view StatusName(Status status) noexcept;

struct RowAnswer {
    Status status = Status::Invalid;
    ParsedPlate plate;                   // its kind, prefix and shape
    const PrefixTexts* texts = nullptr;  // the prefix's texts, when it has a prefix
    std::string_view province;           // UTF-8; empty when the number names none
    std::string_view error;              // why an invalid row is invalid
    bool decoded = false;                // the row was read: short enough and UTF-8
    bool shownAsIs = false;  // read, and echoed as it is in both forms: no control character, quote or backslash
};

// Longest row read, in bytes; no plate number comes near it.
inline constexpr std::size_t MaxRowBytes = 256;

// UTF-16 units of a row longer than MaxRowBytes that its answer shows,
// followed by an ellipsis.
inline constexpr std::size_t EchoLimit = 64;

// Answers one row of UTF-8 text (no line break) from `book`. Returns an invalid answer, with
// its reason, for bytes that are not UTF-8 or a row that is no plate number;
// a plate of an issuer outside the table (embassy, armed police …) is
// not-found with its kind.
RowAnswer AnswerRow(std::string_view row, const AnswerBook& book);

// The answer for a row longer than MaxRowBytes, which is not read.
RowAnswer OverlongRow() noexcept;

// Returns the note an answer row carries: the error of an invalid row, that
// the number's shape is not a plate's, or nothing.
std::string_view RowNote(const RowAnswer& answer) noexcept;

// Appends the answer as one tab-separated line: input, status, kind, the
// table lines (" | " between), a note (RowNote), today's area and its code,
// the prefix and the province. `input` is echoed with invalid
// UTF-8 and control characters shown as U+FFFD so that columns stay intact.
void AppendPlainRow(std::string& out, std::string_view input, const RowAnswer& answer);

// Appends the answer as one JSON object and a line break, with the fields
// input, status, prefix, kind, energy (the power group of a new-energy
// plate), province, region, current, lines, and note or error.
void AppendJsonRow(std::string& out, std::string_view input, const RowAnswer& answer);

}  // namespace varnolix
