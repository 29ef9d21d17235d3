// Today's areas against the division list they were derived from: every
// code is in the current list (2024), under the name the tool prints.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "answer/utf8.h"
#include "lookup/current_areas.h"

namespace varnolix {
namespace {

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
        EXPECT_EQ(found->second, ToUtf8(row.area)) << row.code;
    }
    EXPECT_GT(coded, 300u);
}

}  // namespace
}  // namespace varnolix
