// The built-in plate table: every licence-plate prefix the tool knows, one
// line per prefix, in the tool's fixed order; the anatomy of a line; and the
// province abbreviations the lines begin with. The lines are kept in
// data/plate-table.txt, from which the build makes the C++ table and the
// list of abbreviations. Everything here is immutable and may be read from
// any number of threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace varnolix {

// A read-only list of table lines. The queries take one of these so that a
// test (or the window, which holds the table in a control) can pass its own.
using Lines = std::span<const std::u16string_view>;

inline constexpr std::size_t PlateTableSize = 395;

// The 395 lines, each abbreviation + plate letter + province label + region
// text, exactly as shipped (two lines carry padding spaces, which are data).
// This is the only copy of the table in the program.
extern const std::array<std::u16string_view, PlateTableSize> PlateTable;

// The first unit of every line, each once, in the order the table first
// names them: 藏, 川, 鄂 …
inline constexpr std::array Abbreviations = {
#include "lookup/plate_abbreviations.inc"
};

namespace detail {
// For every code unit: 0, or 1 + its position in Abbreviations.
inline constexpr std::array<std::uint8_t, 0x10000> AbbreviationSlots = [] {
    static_assert(Abbreviations.size() < 0xFF);
    std::array<std::uint8_t, 0x10000> table{};  // not "slots", which Qt takes for a keyword
    for (std::size_t i = 0; i < Abbreviations.size(); ++i) {
        table[Abbreviations[i]] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}();
}  // namespace detail

inline constexpr std::size_t NoAbbreviation = static_cast<std::size_t>(-1);

// Returns the position of `unit` in Abbreviations, or NoAbbreviation when no
// line begins with it. Constant time.
constexpr std::size_t AbbreviationIndex(char16_t unit) noexcept {
    const std::uint8_t slot = detail::AbbreviationSlots[unit];
    return slot == 0 ? NoAbbreviation : slot - 1U;
}

// The province and region texts of one table line, without the label's
// parentheses and without the padding spaces two lines carry.
struct LineFields {
    std::u16string_view province;
    std::u16string_view region;
};

// Returns the fields of `line`: 广东省 and 深圳市 for 粤B广东省（粤）深圳市.
// The whole rest of the line is the region when it has no parenthesised
// label, and both are empty for a line shorter than a prefix.
constexpr LineFields SplitLine(std::u16string_view line) noexcept {
    LineFields fields;
    if (line.size() < 2) {
        return fields;
    }
    std::u16string_view rest = line.substr(2);
    if (rest.starts_with(u'\u3000')) {
        rest.remove_prefix(1);
    }
    const std::size_t open = rest.find_first_of(u"（(");
    const std::size_t close = rest.find_first_of(u"）)", open == std::u16string_view::npos ? 0 : open);
    if (open == std::u16string_view::npos || close == std::u16string_view::npos) {
        fields.region = rest;
    } else {
        fields.province = rest.substr(0, open);
        fields.region = rest.substr(close + 1);
    }
    if (fields.region.starts_with(u'\u3000')) {
        fields.region.remove_prefix(1);
    }
    while (fields.region.ends_with(u' ')) {
        fields.region.remove_suffix(1);
    }
    return fields;
}

}  // namespace varnolix
