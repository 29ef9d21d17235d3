// Invariants over the shipped table: they catch a typo in any line without
// restating the rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "lookup/plate_table.h"

namespace varnolix {
namespace {

struct Group {
    std::u16string_view abbreviation;
    std::u16string_view label;
    std::size_t lines;
};

// Table order, with each group's label and line count.
constexpr Group Groups[] = {
    {u"藏", u"西藏（藏）", 9},      {u"川", u"四川省（川）", 23},     {u"鄂", u"湖北省（鄂）", 17},
    {u"甘", u"甘肃省（甘）", 14},   {u"赣", u"江西省（赣）", 12},     {u"贵", u"贵州省（贵）", 9},
    {u"桂", u"广西壮族（桂）", 15}, {u"黑", u"黑龙江省(黑)", 15},     {u"沪", u"上海市（沪）", 5},
    {u"吉", u"吉林省（吉）", 10},   {u"冀", u"河北省（冀）", 12},     {u"津", u"天津市（ 津）", 8},
    {u"晋", u"山西省（晋）", 11},   {u"京", u"北京市（京）", 13},     {u"辽", u"辽宁省（辽）", 14},
    {u"鲁", u"山东省（鲁）", 20},   {u"蒙", u"内蒙古（蒙）", 12},     {u"闽", u"福建省（闽）", 10},
    {u"宁", u"宁夏回族（宁）", 5},  {u"青", u"青海省（青）", 8},      {u"琼", u"海南省（琼）", 5},
    {u"陕", u"陕西省（陕）", 11},   {u"苏", u"江苏省（苏）", 13},     {u"皖", u"安徽省（皖）", 17},
    {u"湘", u"湖南省（湘）", 14},   {u"新", u"新疆维吾尔（新）", 16}, {u"渝", u"重庆市（渝）", 6},
    {u"豫", u"河南省（豫）", 18},   {u"粤", u"广东省（粤）", 24},     {u"云", u"云南省（云）", 18},
    {u"浙", u"浙江省（浙）", 11},
};

TEST(PlateTable, HasThe395LinesInTheirGroups) {
    ASSERT_EQ(PlateTable.size(), 395u);
    std::size_t index = 0;
    for (const Group& group : Groups) {
        for (std::size_t i = 0; i < group.lines; ++i, ++index) {
            ASSERT_LT(index, PlateTable.size());
            EXPECT_EQ(PlateTable[index].substr(0, 1), group.abbreviation) << "line " << index + 1;
        }
    }
    EXPECT_EQ(index, PlateTable.size());
}

TEST(PlateTable, EveryLineIsAbbreviationLetterLabelRegion) {
    std::size_t index = 0;
    for (const Group& group : Groups) {
        for (std::size_t i = 0; i < group.lines; ++i, ++index) {
            std::u16string_view line = PlateTable[index];
            SCOPED_TRACE(::testing::Message() << "line " << index + 1);
            const char16_t letter = line.at(1);
            EXPECT_TRUE(letter >= u'A' && letter <= u'Z' && letter != u'I' && letter != u'O');
            line.remove_prefix(2);
            // 蒙M pads its label with ideographic spaces on both sides.
            const bool padded = line.starts_with(u'\u3000');
            if (padded) {
                EXPECT_EQ(PlateTable[index].substr(0, 2), u"蒙M");
                line.remove_prefix(1);
            }
            ASSERT_TRUE(line.starts_with(group.label));
            line.remove_prefix(group.label.size());
            if (padded) {
                ASSERT_TRUE(line.starts_with(u'\u3000'));
                line.remove_prefix(1);
            }
            EXPECT_FALSE(line.empty()) << "no region text";
            EXPECT_NE(line.front(), u' ');
        }
    }
}

TEST(PlateTable, LinesAreSingleNonEmptyAndOfTheKnownLengths) {
    std::set<char16_t> letters;
    for (std::size_t i = 0; i < PlateTable.size(); ++i) {
        const std::u16string_view line = PlateTable[i];
        SCOPED_TRACE(::testing::Message() << "line " << i + 1);
        EXPECT_GE(line.size(), 10u);
        EXPECT_LE(line.size(), 29u);
        EXPECT_EQ(line.find_first_of(u"\r\n\u2028\u2029"), std::u16string_view::npos);
        letters.insert(line[1]);
        // Only 云S carries a trailing space.
        if (line.ends_with(u' ')) {
            EXPECT_EQ(line.substr(0, 2), u"云S");
        }
    }
    std::set<char16_t> expected;
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        if (c != u'I' && c != u'O') {
            expected.insert(c);
        }
    }
    EXPECT_EQ(letters, expected);
}

TEST(PlateTable, LandmarkLines) {
    const struct {
        std::size_t oneBased;
        std::u16string_view line;
    } cases[] = {
        {1, u"藏A西藏（藏）拉萨市"},     {219, u"蒙M\u3000内蒙古（蒙）\u3000阿拉善盟"},
        {367, u"云A云南省（云）昆明市"}, {368, u"云A云南省（云）东川市"},
        {369, u"云V云南省（云）东川市"}, {384, u"云S云南省（云）临沧地区 "},
        {395, u"浙L浙江省（浙）舟山市"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlateTable.at(c.oneBased - 1), c.line) << "line " << c.oneBased;
    }
}

}  // namespace
}  // namespace varnolix
