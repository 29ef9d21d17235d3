// The built-in plate table: every licence-plate prefix the tool knows, one
// line per prefix, in the tool's fixed order.
#pragma once

#include <array>
#include <cstddef>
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

}  // namespace varnolix
