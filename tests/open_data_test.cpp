// Today's areas against the division list they were derived from: every
// code is in the current list (2024), under the name the tool prints.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "lookup/current_areas.h"

namespace varnolix {
namespace {

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t unit : text) {  // the names are all in the Basic Multilingual Plane
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

TEST(OpenData, EveryCodeIsInTheDivisionListUnderItsName) {
    std::ifstream file(VARNOLIX_DIVISIONS);
    ASSERT_TRUE(file) << "cannot open " << VARNOLIX_DIVISIONS;
    std::map<std::uint32_t, std::string> divisions;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::uint32_t code = 0;
        std::string name;
        if (fields >> code >> name) {
            divisions[code] = name;
        }
    }
    ASSERT_GT(divisions.size(), 3000u);
    std::size_t coded = 0;
    for (const CurrentArea& row : CurrentAreas()) {
        if (row.code == 0) {
            continue;
        }
        ++coded;
        const auto found = divisions.find(row.code);
        ASSERT_NE(found, divisions.end()) << row.code;
        EXPECT_EQ(found->second, Utf8(row.area)) << row.code;
    }
    EXPECT_GT(coded, 300u);
}

}  // namespace
}  // namespace varnolix
