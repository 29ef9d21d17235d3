// The values Python is given for an answer's fields: a str for a text or a
// code, None where the answer has nothing for the field (as JSON leaves the
// field out), a tuple of str for the 2018 table's lines, an int for the
// year of a change, and (latitude, longitude) in degrees for the seat.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string_view>

#include "answer/answer_book.h"
#include "answer/rows.h"
#include "answer/schema.h"
#include "lookup/current_areas.h"

namespace varnolix::python {

// The columns Python is given: every field of the schema, numbered as
// Field, and, after them, the note as a table's column holds it (also why an
// invalid row is invalid), where the field Note holds the note alone, as
// JSON does.
inline constexpr std::size_t TableNote = FieldCount;
inline constexpr std::size_t ColumnCount = FieldCount + 1;

// Returns the column of `field` in a table's answer columns (TableColumns):
// the field's own, but TableNote for Note.
constexpr std::size_t TableColumnOf(Field field) noexcept {
    return field == Field::Note ? TableNote : static_cast<std::size_t>(field);
}

// Returns the type of `field`'s value as a type stub writes it: "str",
// "str | None", "tuple[str, ...]", "int | None" or
// "tuple[float, float] | None".
std::string_view PythonType(Field field) noexcept;

// Whether `field` holds a code of answer/codes.h (a status, kind, power
// group, colour, area status, note or error code), which has a label.
bool HoldsCode(Field field) noexcept;

// Returns the answer's book, made on first use and shared by every thread.
const AnswerBook& Book();

// Returns today's area of the answer's prefix, as its JSON row gives it;
// nullptr where the row gives none.
const CurrentArea* CurrentOf(const RowAnswer& answer) noexcept;

// Returns the value of `column` (any but Input) for `answer`.
pybind11::object ValueOf(std::size_t column, const RowAnswer& answer);

// Returns the value of `field` for today's area `current`, as an answer
// whose prefix it is gives it: Prefix, Area, Code, AreaStatus, Since, Seat,
// and Lines (the 2018 table's lines of the prefix, none when the table
// lacks it); None for any other field.
pybind11::object AreaValueOf(Field field, const CurrentArea& current);

// The fields AreaValueOf gives, in Field's order.
inline constexpr std::array<Field, 7> AreaFields = {Field::Prefix,     Field::Lines, Field::Area, Field::Code,
                                                    Field::AreaStatus, Field::Since, Field::Seat};

}  // namespace varnolix::python
