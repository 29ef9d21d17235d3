// The fields of an answer to a plate number, each declared once: its name
// (a plain row's or a table's column, and the JSON key), its place in each
// printed form, and what it holds. The plain row, the columns a table gains
// and their header, the JSON row and varnolix-lookup --help are all made
// from these. Constants: safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnolix {

enum class Field : std::uint8_t {
    Input,
    Status,
    Prefix,
    Kind,
    Energy,
    Province,
    Region,
    Lines,
    Area,
    Code,
    AreaStatus,
    Since,
    Note,
    NoteCode,
    Error,
    ErrorCode,
    ProvinceName,
    ProvinceCode,
    Colour,
    Seat,
    Count,
};

inline constexpr std::size_t FieldCount = static_cast<std::size_t>(Field::Count);

struct FieldDeclaration {
    std::string_view name;   // the column's name: "area_status"
    std::string_view json;   // where JSON holds it: "current.status"; within "current" for today's area
    std::string_view label;  // its heading for people, in Chinese: 今属地区
};

// Returns the declaration of `field`.
const FieldDeclaration& Declaration(Field field) noexcept;

// Returns what `field` means, in one line, for --help and the
// documentation.
std::string_view MeaningOf(Field field) noexcept;

// The columns of a plain answer row, tab-separated, in this order. Columns
// are only ever added at the end, so that scripts that read the first ones
// keep working.
inline constexpr std::array<Field, 14> PlainColumns = {
    Field::Input,      Field::Status,       Field::Kind,         Field::Lines,    Field::Note,
    Field::Area,       Field::Code,         Field::Prefix,       Field::Province, Field::Energy,
    Field::AreaStatus, Field::ProvinceName, Field::ProvinceCode, Field::Colour};

// The columns a table row gains after its own fields, in this order; added
// to only at the end, as PlainColumns. The Note column also holds why an
// invalid row is invalid.
inline constexpr std::array<Field, 13> TableColumns = {
    Field::Status,     Field::Kind, Field::Prefix, Field::Province,     Field::Region,       Field::Area,  Field::Code,
    Field::AreaStatus, Field::Note, Field::Energy, Field::ProvinceName, Field::ProvinceCode, Field::Colour};

// The fields of a JSON answer row in this order, each left out where the
// answer has nothing for it (Input, Status and Lines never are). Today's
// area, code, status, year and seat are the object "current".
inline constexpr std::array<Field, 20> JsonFields = {
    Field::Input,  Field::Status,    Field::Prefix,       Field::Kind,         Field::Energy,
    Field::Colour, Field::Province,  Field::ProvinceName, Field::ProvinceCode, Field::Region,
    Field::Area,   Field::Code,      Field::AreaStatus,   Field::Since,        Field::Seat,
    Field::Error,  Field::ErrorCode, Field::Lines,        Field::Note,         Field::NoteCode};

// Returns the column names of `columns` joined by `separator`: the header of
// a table's answer columns, or a list for the documentation.
template <std::size_t Size>
std::string ColumnNames(const std::array<Field, Size>& columns, std::string_view separator) {
    std::string names;
    for (std::size_t i = 0; i < Size; ++i) {
        names += i == 0 ? std::string_view() : separator;
        names += Declaration(columns[i]).name;
    }
    return names;
}

// Appends to `out` every field, one to a line `indent` spaces in: its name,
// where it is (P a plain row's column, T a table's, J a JSON key; - where
// not) and what it holds, as varnolix-lookup --help lists them.
void AppendFieldHelp(std::string& out, std::size_t indent);

}  // namespace varnolix
