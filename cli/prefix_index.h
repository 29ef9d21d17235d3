// Plate prefixes (abbreviation + letter) filed directly, for answering many
// plate numbers fast; its answers are those of QueryByPlate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/plate_table.h"

namespace varnolix::cli {

// Everything the tool says about one prefix, with its texts ready in UTF-8.
struct PrefixAnswer {
    std::u16string prefix;                   // abbreviation + capital letter
    std::vector<std::u16string_view> lines;  // matching lines, or {NotFoundMessage}
    bool found = false;
    std::string prefixUtf8;
    std::string provinceUtf8;  // 广东省; without the label's parentheses
    std::string regionsUtf8;   // region texts, " / " between, no padding
    std::string linesJson;     // the lines as a JSON array
    std::string linesPlain;    // the lines, " | " between (never in a line)
};

class PrefixIndex {
public:
    // Files every line of `lines` under each abbreviation + letter pair that
    // it contains (letters folded with AsciiUpper), which is exactly where
    // QueryByPlate finds it. The abbreviations are the lines' first units.
    // The views in the answers point into `lines`: keep it alive.
    explicit PrefixIndex(Lines lines = PlateTable);

    // Returns whether `unit` begins some line of the table.
    [[nodiscard]] bool IsAbbreviation(char16_t unit) const noexcept;

    // Returns the answer for `abbreviation` + `letter` (a–z taken as A–Z);
    // nullptr when `abbreviation` begins no line or `letter` is not an ASCII
    // letter.
    [[nodiscard]] const PrefixAnswer* Find(char16_t abbreviation, char16_t letter) const noexcept;

    // Returns the province name for `abbreviation` (from the first line that
    // begins with it), in UTF-8; empty when it begins no line.
    [[nodiscard]] std::string_view ProvinceOf(char16_t abbreviation) const noexcept;

private:
    // Position of `unit` among the abbreviations, or npos.
    [[nodiscard]] std::size_t AbbreviationIndex(char16_t unit) const noexcept {
        const std::uint8_t slot = slots_[unit];
        return slot == 0 ? std::string::npos : slot - 1u;
    }

    // For every code unit: 0, or 1 + its position among the abbreviations.
    std::array<std::uint8_t, 0x10000> slots_{};
    std::vector<std::string> provinces_;  // by abbreviation index
    std::vector<PrefixAnswer> answers_;   // [abbreviation][letter]
};

// The province and region texts of one table line, without the label's
// parentheses and without the padding spaces two lines carry.
struct LineFields {
    std::u16string_view province;
    std::u16string_view region;
};
LineFields SplitLine(std::u16string_view line) noexcept;

}  // namespace varnolix::cli
