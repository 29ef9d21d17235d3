#include "lookup/current_areas.h"

#include <array>
#include <cstddef>

namespace varnolix {
namespace {

constexpr CurrentArea Rows[] = {
#include "current_areas_rows.inc"
};

constexpr std::size_t Letters = 26;
constexpr std::uint16_t None = 0xFFFF;

// For every code unit: 0, or 1 + its position among the abbreviations.
constexpr std::array<std::uint8_t, 0x10000> AbbreviationSlots = [] {
    std::array<std::uint8_t, 0x10000> slots{};
    std::uint8_t count = 0;
    for (const CurrentArea& row : Rows) {
        if (slots[row.abbreviation] == 0) {
            slots[row.abbreviation] = ++count;
        }
    }
    return slots;
}();

constexpr std::size_t AbbreviationCount = [] {
    std::size_t count = 0;
    for (const std::uint8_t slot : AbbreviationSlots) {
        count = slot > count ? slot : count;
    }
    return count;
}();

constexpr std::size_t Prefixes = AbbreviationCount * Letters;

// Row index by [abbreviation slot][letter], or None.
constexpr std::array<std::uint16_t, Prefixes> RowOf = [] {
    std::array<std::uint16_t, Prefixes> rows{};
    rows.fill(None);
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        const std::size_t slot = AbbreviationSlots[Rows[i].abbreviation] - 1U;
        rows[slot * Letters + static_cast<std::size_t>(Rows[i].letter - u'A')] = static_cast<std::uint16_t>(i);
    }
    return rows;
}();

static_assert(std::size(Rows) < None, "row indexes fit in 16 bits");

}  // namespace

std::string_view AreaStatusName(AreaStatus status) noexcept {
    switch (status) {
        case AreaStatus::Current:
            return "current";
        case AreaStatus::Renamed:
            return "renamed";
        case AreaStatus::Merged:
            return "merged";
        case AreaStatus::Dissolved:
            return "dissolved";
        case AreaStatus::Corrected:
            return "corrected";
        case AreaStatus::Unknown:
            break;
    }
    return "unknown";
}

const CurrentArea* FindCurrentArea(char16_t abbreviation, char16_t letter) noexcept {
    if (letter >= u'a' && letter <= u'z') {
        letter = static_cast<char16_t>(letter - (u'a' - u'A'));
    }
    const std::uint8_t slot = AbbreviationSlots[abbreviation];
    if (slot == 0 || letter < u'A' || letter > u'Z') {
        return nullptr;
    }
    const std::uint16_t row = RowOf[(slot - 1U) * Letters + static_cast<std::size_t>(letter - u'A')];
    return row == None ? nullptr : &Rows[row];
}

std::span<const CurrentArea> CurrentAreas() noexcept {
    return Rows;
}

}  // namespace varnolix
