#include "lookup/current_areas.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "lookup/ascii.h"
#include "lookup/plate_table.h"
#include "lookup/version.h"

namespace varnolix {
namespace {

constexpr CurrentArea Rows[] = {
#include "current_areas_rows.inc"
};

// The generator joins a seat to every area with a code and to no other.
static_assert(
    [] {
        for (const CurrentArea& row : Rows) {
            const bool seat = row.latitude != 0 && row.longitude != 0;
            const bool none = row.latitude == 0 && row.longitude == 0;
            if (row.code != 0 ? !seat : !none) {
                return false;
            }
        }
        return true;
    }(),
    "a seat for every area with a division code, and none without");

// The prefix list's, the division list's and the newest addition's dates.
constexpr std::string_view OpenDates[] = {
#include "current_areas_dates.inc"
};
static_assert(std::size(OpenDates) == 3);

// By position in Abbreviations.
constexpr Province Provinces[] = {
#include "current_areas_provinces.inc"
};
static_assert(std::size(Provinces) == Abbreviations.size(), "a province for every abbreviation");
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(Provinces); ++i) {
            if (Provinces[i].abbreviation != Abbreviations[i]) {
                return false;
            }
        }
        return true;
    }(),
    "the provinces in the abbreviations' order");

constexpr std::size_t Letters = 26;
constexpr std::uint16_t None = 0xFFFF;

// Not constexpr: reached while RowOf is made, it stops the build, naming
// why.
void APrefixOfTodaysAreasWhoseAbbreviationBeginsNoTableLine() {}

// Row index by [position in Abbreviations][letter], or None. Every row's
// abbreviation begins some table line: a build with one that does not stops
// here.
constexpr std::array<std::uint16_t, Abbreviations.size()* Letters> RowOf = [] {
    std::array<std::uint16_t, Abbreviations.size() * Letters> rows{};
    rows.fill(None);
    for (std::size_t i = 0; i < std::size(Rows); ++i) {
        const std::size_t a = AbbreviationIndex(Rows[i].abbreviation);
        if (a == NoAbbreviation) {
            APrefixOfTodaysAreasWhoseAbbreviationBeginsNoTableLine();
        }
        rows[a * Letters + static_cast<std::size_t>(Rows[i].letter - u'A')] = static_cast<std::uint16_t>(i);
    }
    return rows;
}();

static_assert(std::size(Rows) < None, "row indexes fit in 16 bits");

}  // namespace

const Province* FindProvince(char16_t abbreviation) noexcept {
    const std::size_t a = AbbreviationIndex(abbreviation);
    return a == NoAbbreviation ? nullptr : &Provinces[a];
}

DataDates DatesOfData() noexcept {
    return {TableDate, OpenDates[0], OpenDates[1], OpenDates[2]};
}

const CurrentArea* FindCurrentArea(char16_t abbreviation, char16_t letter) noexcept {
    letter = AsciiUpper(letter);
    const std::size_t a = AbbreviationIndex(abbreviation);
    if (a == NoAbbreviation || letter < u'A' || letter > u'Z') {
        return nullptr;
    }
    const std::uint16_t row = RowOf[a * Letters + static_cast<std::size_t>(letter - u'A')];
    return row == None ? nullptr : &Rows[row];
}

std::span<const CurrentArea> CurrentAreas() noexcept {
    return Rows;
}

std::vector<const CurrentArea*> SearchCurrentAreas(std::u16string_view query) {
    std::vector<const CurrentArea*> found;
    if (query.empty()) {
        return found;
    }
    constexpr std::size_t CodeDigits = 6;
    const bool digits = query.size() <= CodeDigits && std::all_of(query.begin(), query.end(), [](char16_t unit) {
                            return unit >= u'0' && unit <= u'9';
                        });
    for (const CurrentArea& row : Rows) {
        bool named =
            row.area.find(query) != std::u16string_view::npos || row.former.find(query) != std::u16string_view::npos;
        if (!named && digits && row.code != 0) {
            const std::string code = std::to_string(row.code);
            named = code.size() >= query.size() && std::equal(query.begin(), query.end(), code.begin());
        }
        if (named) {
            found.push_back(&row);
        }
    }
    return found;
}

}  // namespace varnolix
