// Plate prefixes (abbreviation + letter) filed directly, for answering many
// plate numbers fast; its answers are those of QueryByPlate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/plate_table.h"

namespace varnolix {

// Everything the table says about one prefix.
struct PrefixEntry {
    std::u16string prefix;                   // abbreviation + capital letter
    std::vector<std::u16string_view> lines;  // matching lines, or {NotFoundMessage}
    bool found = false;                      // whether any line matched
    std::u16string_view province;            // 广东省: the label of the abbreviation's first line
    std::size_t slot = 0;                    // position in PrefixIndex::Entries()
};

class PrefixIndex {
public:
    // Files every line of `lines` under each abbreviation + letter pair that
    // it contains (letters folded with AsciiUpper), which is exactly where
    // QueryByPlate finds it. The abbreviations are the lines' first units.
    // The views in the entries point into `lines`: keep it alive.
    explicit PrefixIndex(Lines lines = PlateTable);

    // Returns whether `unit` begins some line of the table.
    [[nodiscard]] bool IsAbbreviation(char16_t unit) const noexcept;

    // Returns the entry for `abbreviation` + `letter` (a–z taken as A–Z);
    // nullptr when `abbreviation` begins no line or `letter` is not an ASCII
    // letter.
    [[nodiscard]] const PrefixEntry* Find(char16_t abbreviation, char16_t letter) const noexcept {
        const std::size_t slot = SlotOf(abbreviation, letter);
        return slot == std::string::npos ? nullptr : &entries_[slot];
    }

    // Returns the slot of the entry Find returns, or npos where it returns
    // nullptr; touches nothing but a small table.
    [[nodiscard]] std::size_t SlotOf(char16_t abbreviation, char16_t letter) const noexcept {
        const std::size_t a = AbbreviationIndex(abbreviation);
        if (letter >= u'a' && letter <= u'z') {
            letter = static_cast<char16_t>(letter - (u'a' - u'A'));
        }
        if (a == std::string::npos || letter < u'A' || letter > u'Z') {
            return std::string::npos;
        }
        return a * Letters + static_cast<std::size_t>(letter - u'A');
    }

    // Returns the province name for `abbreviation` (from the first line that
    // begins with it, without the label's parentheses); empty when it begins
    // no line.
    [[nodiscard]] std::u16string_view ProvinceOf(char16_t abbreviation) const noexcept;

    // Returns every entry, abbreviation by abbreviation in table order and
    // A to Z within each; entry i has slot i.
    [[nodiscard]] std::span<const PrefixEntry> Entries() const noexcept { return entries_; }

private:
    static constexpr std::size_t Letters = 26;

    // Position of `unit` among the abbreviations, or npos.
    [[nodiscard]] std::size_t AbbreviationIndex(char16_t unit) const noexcept {
        const std::uint8_t slot = slots_[unit];
        return slot == 0 ? std::string::npos : slot - 1U;
    }

    // For every code unit: 0, or 1 + its position among the abbreviations.
    std::array<std::uint8_t, 0x10000> slots_{};
    std::vector<std::u16string_view> provinces_;  // by abbreviation index
    std::vector<PrefixEntry> entries_;            // [abbreviation][letter]
};

// The province and region texts of one table line, without the label's
// parentheses and without the padding spaces two lines carry.
struct LineFields {
    std::u16string_view province;
    std::u16string_view region;
};

// Returns the fields of `line`; the whole rest of the line as the region
// when it has no parenthesised label, and both empty for a line shorter
// than a prefix.
LineFields SplitLine(std::u16string_view line) noexcept;

}  // namespace varnolix
