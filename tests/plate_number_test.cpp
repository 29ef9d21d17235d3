// The plate-number grammar and the prefix index over the real table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/codes.h"
#include "lookup/plate_number.h"
#include "lookup/plate_query.h"
#include "lookup/prefix_index.h"

namespace varnolix {
namespace {

const PrefixIndex& Index() {
    static const PrefixIndex index;
    return index;
}

std::string Utf8(std::u16string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            code = 0x10000 + ((code - 0xD800) << 10U) + (text[++i] - 0xDC00);
        }
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | (code >> 6U));
            bytes += static_cast<char>(0x80 | (code & 0x3FU));
        } else if (code < 0x10000) {
            bytes += static_cast<char>(0xE0 | (code >> 12U));
            bytes += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
            bytes += static_cast<char>(0x80 | (code & 0x3FU));
        } else {
            bytes += static_cast<char>(0xF0 | (code >> 18U));
            bytes += static_cast<char>(0x80 | ((code >> 12U) & 0x3FU));
            bytes += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
            bytes += static_cast<char>(0x80 | (code & 0x3FU));
        }
    }
    return bytes;
}

// Valid UTF-8 read as the batch reads its rows: the grammar takes letters,
// digits and three-byte sequences straight from the bytes (Ahead, Skip,
// ThreeByteUnit), and asks Next for the rest.
class Utf8Reader {
public:
    explicit Utf8Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Next(char16_t& unit) {
        if (low_ != 0) {
            unit = std::exchange(low_, 0);
            return true;
        }
        if (pos_ == bytes_.size()) {
            return false;
        }
        const auto lead = static_cast<unsigned char>(bytes_[pos_]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t i = 1; i < length; ++i) {
            code = (code << 6U) | (static_cast<unsigned char>(bytes_[pos_ + i]) & 0x3FU);
        }
        pos_ += length;
        if (code < 0x10000) {
            unit = static_cast<char16_t>(code);
        } else {
            unit = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10U));
            low_ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FFU));
        }
        return true;
    }
    [[nodiscard]] std::string_view Ahead() const { return low_ != 0 ? std::string_view() : bytes_.substr(pos_); }
    static char16_t ThreeByteUnit(const char* bytes) {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if ((lead & 0xF0U) != 0xE0U) {
            return 0;
        }
        return static_cast<char16_t>(((lead & 0x0FU) << 12U) | ((static_cast<unsigned char>(bytes[1]) & 0x3FU) << 6U) |
                                     (static_cast<unsigned char>(bytes[2]) & 0x3FU));
    }
    void Skip(std::size_t count) { pos_ += count; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    char16_t low_ = 0;
};

// Reading `text` from its UTF-8 bytes gives what reading its units does.
void ExpectSameFromBytes(std::u16string_view text) {
    const std::string bytes = Utf8(text);
    Utf8Reader reader(bytes);
    const ParsedPlate fromBytes = ParsePlateUnits(reader, Index());
    const ParsedPlate fromUnits = ParsePlateNumber(text, Index());
    EXPECT_EQ(fromBytes.error, fromUnits.error);
    EXPECT_EQ(fromBytes.prefix, fromUnits.prefix);
    EXPECT_EQ(fromBytes.kind, fromUnits.kind);
    EXPECT_EQ(fromBytes.power, fromUnits.power);
    EXPECT_EQ(fromBytes.validShape, fromUnits.validShape);
    EXPECT_EQ(fromBytes.province, fromUnits.province);
    EXPECT_EQ(fromBytes.colour, fromUnits.colour);
}

TEST(Abbreviations, AreTheTablesFirstUnitsInOrder) {
    std::vector<char16_t> firsts;
    for (const std::u16string_view line : PlateTable) {
        if (std::find(firsts.begin(), firsts.end(), line.front()) == firsts.end()) {
            firsts.push_back(line.front());
        }
    }
    EXPECT_EQ(std::vector<char16_t>(Abbreviations.begin(), Abbreviations.end()), firsts);
    for (std::size_t i = 0; i < Abbreviations.size(); ++i) {
        EXPECT_EQ(AbbreviationIndex(Abbreviations[i]), i);
    }
    for (const char16_t unit : {u'A', u'北', u'\0', u'\xFFFF', u'Ａ'}) {
        EXPECT_EQ(AbbreviationIndex(unit), NoAbbreviation);
    }
}

TEST(PrefixIndex, AnswersEveryPrefixExactlyAsThePlateQuery) {
    ASSERT_EQ(Abbreviations.size(), 31u);
    for (const char16_t abbreviation : Abbreviations) {
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
            for (const char16_t typed : {letter, static_cast<char16_t>(letter + 32)}) {
                const PrefixEntry* answer = Index().Find(abbreviation, typed);
                ASSERT_NE(answer, nullptr);
                const std::vector<std::u16string_view> expected =
                    QueryByPlate(std::u16string_view(&abbreviation, 1), std::u16string_view(&typed, 1));
                EXPECT_EQ(answer->lines, expected) << static_cast<int>(abbreviation) << ' ' << static_cast<char>(typed);
                EXPECT_EQ(answer->found, !expected.empty());
            }
        }
    }
}

TEST(PrefixIndex, RefusesWhatIsNoPrefix) {
    EXPECT_EQ(Index().Find(u'北', u'A'), nullptr);
    EXPECT_EQ(Index().Find(u'京', u'1'), nullptr);
    EXPECT_EQ(Index().Find(u'京', u'Ａ'), nullptr);  // the grammar reads full-width letters, the index does not
}

TEST(PrefixIndex, NamesEachProvinceByItsFirstLinesLabel) {
    const struct {
        char16_t abbreviation;
        std::u16string_view province;
    } cases[] = {
        {u'粤', u"广东省"}, {u'蒙', u"内蒙古"}, {u'黑', u"黑龙江省"},
        {u'津', u"天津市"}, {u'藏', u"西藏"},   {u'北', u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Index().ProvinceOf(c.abbreviation), c.province);
    }
}

TEST(ParsePlateNumber, RealWorldSpellings) {
    const struct {
        std::u16string_view text;
        PlateError error;
        std::u16string_view prefix;
        std::string_view kind;
        bool validShape;
    } cases[] = {
        {u"粤B", PlateError::None, u"粤B", "", true},
        {u"粤b", PlateError::None, u"粤B", "", true},
        {u"粤B12345", PlateError::None, u"粤B", "regular", true},
        {u"粤b12a45", PlateError::None, u"粤B", "regular", true},
        {u"粤B·12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B•12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B.12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B-12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B 12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u300012345", PlateError::None, u"粤B", "regular", true},
        {u" 粤 B 1 2 3 4 5 ", PlateError::None, u"粤B", "regular", true},
        {u"粤B⋅12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u202412345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\uFE5212345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u2E3112345", PlateError::None, u"粤B", "regular", true},
        // Every other separator the README promises, one by one: spaces,
        // dots and bullets, full stops, hyphens and dashes.
        {u"粤B\t12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u00A012345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u30FB12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u202712345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\uFF6512345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u221912345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u300212345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\uFF0E12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u201012345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u201112345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u201212345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u201312345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u201412345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\u221212345", PlateError::None, u"粤B", "regular", true},
        {u"粤B\uFF0D12345", PlateError::None, u"粤B", "regular", true},
        // Invisible characters that text copied from web pages carries.
        {u"粤B\u200B12345", PlateError::None, u"粤B", "regular", true},
        {u"粤\u2060B12345", PlateError::None, u"粤B", "regular", true},
        {u"粤B12345\uFEFF", PlateError::None, u"粤B", "regular", true},
        {u"\u200B\uFEFF\u2060", PlateError::Empty, u"", "", false},
        // And what is no separator stays in the number: an underscore, a
        // slash, U+2015 (a horizontal bar).
        {u"粤B_12345", PlateError::None, u"粤B", "", false},
        {u"粤B/12345", PlateError::None, u"粤B", "", false},
        {u"粤B\u201512345", PlateError::None, u"粤B", "", false},
        {u"粤Ｂ１２３４５", PlateError::None, u"粤B", "regular", true},
        {u"粤ｂ１２ａ４５", PlateError::None, u"粤B", "regular", true},
        {u"粤Ｂ－１２３４５", PlateError::None, u"粤B", "regular", true},
        {u"粤BF1A345", PlateError::None, u"粤B", "", false},  // the last four are digits
        {u"粤B12O45", PlateError::None, u"粤B", "", false},   // O is never issued
        {u"粤BI12345", PlateError::None, u"粤B", "", false},  // nor I
        {u"粤BL12345", PlateError::None, u"粤B", "", false},  // L is no power group's
        {u"粤B1234A5", PlateError::None, u"粤B", "", false},
        {u"粤B12345A", PlateError::None, u"粤B", "", false},  // a large plate's letter is D or F
        {u"粤BZ12345", PlateError::None, u"粤B", "", false},
        {u"粤B1234学", PlateError::None, u"粤B", "coach", true},
        {u"粤B1234挂", PlateError::None, u"粤B", "trailer", true},
        {u"京A1234警", PlateError::None, u"京A", "police", true},
        {u"粤Z1234港", PlateError::None, u"粤Z", "hong-kong", true},
        {u"粤Z1234澳", PlateError::None, u"粤Z", "macao", true},
        {u"沪A1234领", PlateError::None, u"沪A", "consulate", true},
        {u"粤B1234试", PlateError::None, u"粤B", "test", true},
        {u"粤B1234港", PlateError::None, u"粤B", "", false},  // 港 plates are 粤Z
        {u"粤B1234", PlateError::None, u"粤B", "", false},
        {u"粤B123456", PlateError::None, u"粤B", "", false},
        {u"粤B123456789012", PlateError::None, u"粤B", "", false},
        {u"京Z12345", PlateError::None, u"京Z", "regular", true},  // a shape, but no such prefix
        {u"", PlateError::Empty, u"", "", false},
        {u" · - ", PlateError::Empty, u"", "", false},
        {u"B12345", PlateError::NoProvince, u"", "", false},
        {u"北B12345", PlateError::NoProvince, u"", "", false},
        {u"Ａ粤B12345", PlateError::NoProvince, u"", "", false},
        {u"粤\uFF3B12345", PlateError::NoLetter, u"", "",
         false},  // ［ lies between the full-width capitals and small letters
        {u"粤", PlateError::NoLetter, u"", "", false},
        {u"粤12345", PlateError::NoLetter, u"", "", false},
        {u"粤１2345", PlateError::NoLetter, u"", "", false},
        {u"粤Ｚ", PlateError::None, u"粤Z", "", true},
        {u"粤\xD83D\xDE97", PlateError::NoLetter, u"", "", false},
        {u"粤B1234应急", PlateError::None, u"粤B", "emergency", true},
        {u"粤B123应急", PlateError::None, u"粤B", "", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        ExpectSameFromBytes(c.text);
        const ParsedPlate parsed = ParsePlateNumber(c.text, Index());
        EXPECT_EQ(parsed.error, c.error);
        if (c.error == PlateError::None) {
            ASSERT_NE(parsed.prefix, nullptr);
            EXPECT_EQ(parsed.prefix->prefix, c.prefix);
            EXPECT_EQ(parsed.province, c.prefix.front());
            EXPECT_EQ(CodeOf(parsed.kind), c.kind);
            EXPECT_EQ(parsed.validShape, c.validShape);
        } else {
            EXPECT_EQ(parsed.prefix, nullptr);
            EXPECT_FALSE(parsed.validShape);
        }
    }
}

// The traditional forms of the abbreviations are read as the abbreviations
// wherever one stands: the prefix and province are the abbreviation's. Any
// other traditional character (of a suffix, of a colour) is read as it is.
TEST(ParsePlateNumber, TraditionalFormsOfTheAbbreviations) {
    const struct {
        std::u16string_view text;
        PlateError error;
        char16_t province;
        std::u16string_view prefix;  // empty: none
        std::string_view kind;
    } cases[] = {
        {u"粵B12345", PlateError::None, u'粤', u"粤B", "regular"},
        {u"滬A12345", PlateError::None, u'沪', u"沪A", "regular"},
        {u"遼A12345", PlateError::None, u'辽', u"辽A", "regular"},
        {u"閩D12345", PlateError::None, u'闽', u"闽D", "regular"},
        {u"贛A12345", PlateError::None, u'赣', u"赣A", "regular"},
        {u"陝A12345", PlateError::None, u'陕', u"陕A", "regular"},
        {u"寧A12345", PlateError::None, u'宁', u"宁A", "regular"},
        {u"貴A12345", PlateError::None, u'贵', u"贵A", "regular"},
        {u"雲A12345", PlateError::None, u'云', u"云A", "regular"},
        {u"蘇E12345", PlateError::None, u'苏', u"苏E", "regular"},
        {u"魯B12345", PlateError::None, u'鲁', u"鲁B", "regular"},
        {u"瓊A12345", PlateError::None, u'琼', u"琼A", "regular"},
        {u"晉A12345", PlateError::None, u'晋', u"晋A", "regular"},
        {u"粵b", PlateError::None, u'粤', u"粤B", ""},
        {u"粵 Ｂ·ＤＦ１２３４", PlateError::None, u'粤', u"粤B", "new-energy"},
        {u"粵Z1234港", PlateError::None, u'粤', u"粤Z", "hong-kong"},
        {u"粵B1234學", PlateError::None, u'粤', u"粤B", ""},  // 學 is no abbreviation's form
        {u"粵", PlateError::NoLetter, u'粤', u"", ""},
        {u"粵12345", PlateError::NoLetter, u'粤', u"", ""},
        {u"WJ粵1006X", PlateError::None, u'粤', u"", "armed-police"},
        {u"粤粵B12345", PlateError::NoLetter, u'粤', u"", ""},  // no letter after the first
        {u"黃B12345", PlateError::NoProvince, 0, u"", ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        ExpectSameFromBytes(c.text);
        const ParsedPlate parsed = ParsePlateNumber(c.text, Index());
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.province, c.province);
        EXPECT_EQ(parsed.prefix == nullptr ? std::u16string_view() : parsed.prefix->prefix, c.prefix);
        EXPECT_EQ(CodeOf(parsed.kind), c.kind);
    }
}

// A colour written after a number: each written form, in parentheses of
// either width, and the codes whose meaning is sourced; what is no colour
// after a number leaves the text read as it stands.
TEST(ParsePlateNumber, ColoursAfterTheNumber) {
    const struct {
        std::u16string_view text;
        std::string_view colour;  // empty: none
        std::string_view kind;    // as read with or without it
        std::u16string_view prefix;
    } cases[] = {
        {u"粤B12345黄", "yellow", "regular", u"粤B"},
        {u"粤B12345黄色", "yellow", "regular", u"粤B"},
        {u"粤B12345(黄)", "yellow", "regular", u"粤B"},
        {u"粤B12345（黄）", "yellow", "regular", u"粤B"},
        {u"粤B12345（黄色）", "yellow", "regular", u"粤B"},
        {u"粤B12345 (黄)", "yellow", "regular", u"粤B"},
        {u"粤B·12345-黄", "yellow", "regular", u"粤B"},
        {u"粤B12345蓝", "blue", "regular", u"粤B"},
        {u"粤B12345蓝色", "blue", "regular", u"粤B"},
        {u"粤B12345黑", "black", "regular", u"粤B"},
        {u"粤B12345白色", "white", "regular", u"粤B"},
        {u"粤B12345绿", "green", "regular", u"粤B"},
        {u"粤B12345D黄绿", "yellow-green", "new-energy", u"粤B"},
        {u"粤B12345D（黄绿色）", "yellow-green", "new-energy", u"粤B"},
        {u"粤BD12345渐变绿", "gradient-green", "new-energy", u"粤B"},
        {u"粤BD12345（渐变绿色）", "gradient-green", "new-energy", u"粤B"},
        {u"WJ粤1006X(渐变绿色)", "gradient-green", "armed-police", u""},  // the longest number and colour
        {u"粤B12345_1", "blue", "regular", u"粤B"},
        {u"粤B12345_2", "yellow", "regular", u"粤B"},
        {u"粤B12345_3", "black", "regular", u"粤B"},
        {u"粤B12345_4", "white", "regular", u"粤B"},
        {u"粤B12345_5", "green", "regular", u"粤B"},
        {u"粤B12345_9", "other-colour", "regular", u"粤B"},
        {u"粤B12345_２", "yellow", "regular", u"粤B"},  // a full-width digit is read as ASCII
        {u"粤B1234学黄", "yellow", "coach", u"粤B"},
        {u"粵B12345黄", "yellow", "regular", u"粤B"},
        {u"使189001黑", "black", "embassy", u""},
        // No colour: what follows is read as part of the number.
        {u"粤B12345_0", "", "", u"粤B"},  // 0 is an unplated vehicle's, no colour
        {u"粤B12345_6", "", "", u"粤B"},  // no source gives 6, 7 or 8
        {u"粤B12345_7", "", "", u"粤B"},
        {u"粤B12345_8", "", "", u"粤B"},
        {u"粤B12345_93", "", "", u"粤B"},
        {u"粤B12345(_2)", "", "", u"粤B"},
        {u"粤B12345其他", "", "", u"粤B"},
        {u"粤B12345黃", "", "", u"粤B"},
        {u"粤B12345(黄", "", "", u"粤B"},
        {u"粤B12345(黄）", "", "", u"粤B"},
        {u"粤B12345黄黄", "", "", u"粤B"},
        {u"粤B黄", "", "", u"粤B"},  // a colour after no number
        {u"粤B(黄)", "", "", u"粤B"},
        {u"粤B黄12345", "", "", u"粤B"},  // within the number
        {u"粤B123黄45", "", "", u"粤B"},
        {u"粤B1234黄", "", "", u"粤B"},  // after no plate's number
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        ExpectSameFromBytes(c.text);
        const ParsedPlate parsed = ParsePlateNumber(c.text, Index());
        EXPECT_EQ(CodeOf(parsed.colour), c.colour);
        EXPECT_EQ(CodeOf(parsed.kind), c.kind);
        EXPECT_EQ(parsed.validShape, !c.kind.empty());
        EXPECT_EQ(parsed.prefix == nullptr ? std::u16string_view() : parsed.prefix->prefix, c.prefix);
    }
    EXPECT_EQ(CodeOf(PlateColour::None), "");
}

// Plates of the issuers outside the provincial table: real spellings, each
// with the province it names, if any.
// Every first letter of a small new-energy plate and every last one of a
// large one, each with the power group it shows.
TEST(ParsePlateNumber, NewEnergyPlatesAndTheirPowerGroups) {
    const struct {
        std::u16string_view text;
        PowerGroup power;  // None: not a new-energy plate
    } cases[] = {
        {u"粤BD12345", PowerGroup::BatteryElectric},
        {u"粤BA12345", PowerGroup::BatteryElectric},
        {u"粤BB12345", PowerGroup::BatteryElectric},
        {u"粤BC12345", PowerGroup::BatteryElectric},
        {u"粤BE12345", PowerGroup::BatteryElectric},
        {u"粤BF12345", PowerGroup::Other},
        {u"粤BG12345", PowerGroup::Other},
        {u"粤BH12345", PowerGroup::Other},
        {u"粤BJ12345", PowerGroup::Other},
        {u"粤BK12345", PowerGroup::Other},
        {u"沪AG12345", PowerGroup::Other},
        {u"粤BAB1234", PowerGroup::BatteryElectric},
        {u"粤bk1234", PowerGroup::None},
        {u"粤BFA1234", PowerGroup::Other},
        {u"粤BDI1234", PowerGroup::None},
        {u"粤Bａ１２３４５", PowerGroup::BatteryElectric},
        {u"粤B12345D", PowerGroup::BatteryElectric},
        {u"粤B12345F", PowerGroup::Other},
        {u"粤B12345K", PowerGroup::None},
        {u"粤B12345a", PowerGroup::None},
        {u"粤B1234D5", PowerGroup::None},
        {u"粤B12345", PowerGroup::None},
        {u"粤BD1234", PowerGroup::None},
        {u"粤BD123456", PowerGroup::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        ExpectSameFromBytes(c.text);
        const ParsedPlate parsed = ParsePlateNumber(c.text, Index());
        EXPECT_EQ(parsed.power, c.power);
        EXPECT_EQ(parsed.kind == PlateKind::NewEnergy, c.power != PowerGroup::None);
    }
    EXPECT_EQ(CodeOf(PowerGroup::BatteryElectric), "battery-electric");
    EXPECT_EQ(CodeOf(PowerGroup::Other), "other");
    EXPECT_EQ(CodeOf(PowerGroup::None), "");
}

TEST(ParsePlateNumber, OtherIssuersPlates) {
    const struct {
        std::u16string_view text;
        std::string_view kind;  // empty: no plate at all
        char16_t province;
    } cases[] = {
        {u"使189001", "embassy", 0},
        {u"189001使", "embassy", 0},
        {u"使 189·001", "embassy", 0},
        {u"WJ粤1006X", "armed-police", u'粤'},
        {u"wj粤10068", "armed-police", u'粤'},
        {u"WJ京12345", "armed-police", u'京'},
        {u"WJ12345", "armed-police", 0},
        {u"民航B9016", "aviation", 0},
        {u"民航b9016", "aviation", 0},
        {u"ZB00221", "military", 0},
        {u"ＺＢ００２２１", "military", 0},
        {u"ＷＪ粤1006Ｘ", "armed-police", u'粤'},
        {u"VA-12345", "military", 0},
        {u"使18900", "", 0},
        {u"使1890012", "", 0},
        {u"WJ粤100", "", 0},
        {u"WJ北10068", "", 0},
        {u"民航B901", "", 0},
        {u"ZB0022", "", 0},
        {u"Z100221", "", 0},
        {u"B12345", "", 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        ExpectSameFromBytes(c.text);
        const ParsedPlate parsed = ParsePlateNumber(c.text, Index());
        EXPECT_EQ(parsed.prefix, nullptr);
        EXPECT_EQ(CodeOf(parsed.kind), c.kind);
        EXPECT_EQ(parsed.error, c.kind.empty() ? PlateError::NoProvince : PlateError::None);
        EXPECT_EQ(parsed.validShape, !c.kind.empty());
        EXPECT_EQ(parsed.province, c.province);
    }
}

// Texts that take each way of reading UTF-8: an ideograph and ASCII letters
// and digits, answered from the bytes in place; and any other number, whose
// letters, digits and three-byte sequences are read from the bytes and the
// rest (a separator, a sign, a two- or four-byte sequence, what follows more
// units than are kept) decoded unit by unit.
TEST(ParsePlateUnits, ReadsFromBytesAsFromUnits) {
    for (const std::u16string_view text : {
             u"粤B12345",
             u"粤b12345",
             u"粤",
             u"粤B",
             u"粤BD12345",
             u"粤B1234应急",
             u"粤Z1234港",
             u"粤B123456789",             // longer than any plate
             u"粤B123456789012345",       // one more unit than is kept: not answered in place
             u"粤B12345678901234567890",  // letters and digits beyond those kept, only counted
             u"粤B12345678901234·1",      // a separator after them
             u"粤B12345黄",
             u"粤B12345_2",
             u"粤B12345（黄色）",
             u"粤B1234567890123（黄色）",  // a colour after more units than are kept
             u"粵B12345",
             u"粵b12345\u200B",
             u"粤B·12345",
             u"粤B 12345",
             u"粤B-12345",
             u"粤B\u300012345",
             u"粤B\u201412345",
             u"粤Ｂ１２３４５",
             u"粤B1２3４5",
             u"粤B12345\u3000",
             u"\u3000粤B12345",
             u" 粤B12345",
             u"粤B12\U0001F69745",
             u"\U0001F697粤B12345",
             u"粤\u00B7B\u00B712345",
             u"粤B12\u00A045",
             u"粤B12!45",
             u"粤B12\"45",
             u"粤B12\t45",
             u"B12345",
             u"ZB00221",
             u"WJ粤1006X",
             u"ＷＪ粤1006Ｘ",
             u"使189001",
             u"189001使",
             u"民航B9016",
             u"京A1234警",
             u"粤粤B12345",
             u"粤B粤12345",
             u"北B12345",
             u"粤B1234学学",
             u"\u4DFF B12345",
             u"\uA000B12345",
             u"粤\u0800B",
             u"·",
             u"",
         }) {
        SCOPED_TRACE(Utf8(text));
        ExpectSameFromBytes(text);
    }
}

}  // namespace
}  // namespace varnolix

namespace varnolix {
namespace {

// Whether the grammar reads `text` as a plate number, or as a bare prefix,
// with nothing after it: what a plate keyboard's keys may lead to.
bool IsPlate(std::u16string_view text) {
    const ParsedPlate parsed = ParsePlateNumber(text, Index());
    return parsed.error == PlateError::None && parsed.validShape && parsed.colour == PlateColour::None;
}

TEST(MayBeginPlate, AsTypedKeyByKey) {
    const std::pair<std::u16string_view, bool> cases[] = {
        {u"", true},          {u"粤", true},          {u"粵", true},          {u"粤b", true},
        {u"粤Ｂ·12", true},   {u"粤B1234", true},     {u"粤B1234应", true},   {u"粤BD1234", true},
        {u"粤B12345D", true}, {u"粤Z1234港", true},   {u"使", true},          {u"18900", true},
        {u"WJ", true},        {u"WJ粤", true},        {u"WJ1006X", true},     {u"民航", true},
        {u"ZB", true},        {u"ZB00221", true},     {u"粤1", false},        {u"粤B123456", false},
        {u"挂", false},       {u"粤B1234挂1", false}, {u"京A1234港", false},  {u"粤B12345X", false},
        {u"粤BI1234", false}, {u"WJ粤A", false},      {u"民航B90161", false}, {u"ZB0022A", false},
        {u"1890011", false},  {u"使18900A", false},   {u"粤BD12345A", false},
    };
    for (const auto& [text, may] : cases) {
        EXPECT_EQ(MayBeginPlate(text, Index()), may) << Utf8(text);
    }
}

TEST(KeysThatMayFollow, SwitchFromProvincesToSerialsAndSuffixes) {
    const auto keys = [](std::u16string_view text) { return KeysThatMayFollow(text, Index()); };
    const auto has = [](const std::vector<std::u16string_view>& all, std::u16string_view key) {
        return std::find(all.begin(), all.end(), key) != all.end();
    };
    // Empty: every head; letters (WJ, the army's) and digits (the embassies'
    // other way round), but no suffix.
    const std::vector<std::u16string_view> first = keys(u"");
    for (const std::u16string_view head : PlateKeyboard().heads) {
        EXPECT_TRUE(has(first, head)) << Utf8(head);
    }
    EXPECT_TRUE(has(first, u"W"));
    EXPECT_TRUE(has(first, u"1"));
    EXPECT_FALSE(has(first, u"挂"));
    // After a province every letter, I and O among them (a prefix's letter,
    // not a serial's), and no digit.
    const std::vector<std::u16string_view> province = keys(u"粤");
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        EXPECT_TRUE(has(province, std::u16string_view(&letter, 1)));
    }
    EXPECT_FALSE(has(province, u"0"));
    EXPECT_FALSE(has(province, u"京"));
    // After a prefix, serials but I and O; a suffix only after four serials.
    const std::vector<std::u16string_view> prefix = keys(u"粤B");
    EXPECT_FALSE(has(prefix, u"I"));
    EXPECT_FALSE(has(prefix, u"O"));
    EXPECT_TRUE(has(prefix, u"D"));
    EXPECT_FALSE(has(prefix, u"学"));
    EXPECT_TRUE(has(keys(u"粤B1234"), u"学"));
    EXPECT_TRUE(has(keys(u"粤B1234"), u"应急"));
    EXPECT_FALSE(has(keys(u"粤B1234"), u"港"));
    EXPECT_TRUE(has(keys(u"粤Z1234"), u"港"));
    // Six digits after a prefix make no plate; D or F after five does.
    EXPECT_EQ(keys(u"粤B12345"), (std::vector<std::u16string_view>{u"D", u"F"}));
    EXPECT_TRUE(keys(u"粤BD12345").empty());
    EXPECT_TRUE(keys(u"挂").empty());
}

// Every key offered leads to a plate: from random keys pressed one after
// another, the first keys that may follow, each time, reach a number the
// grammar reads as a plate.
TEST(KeysThatMayFollow, EveryKeyOfferedLeadsToAPlate) {
    std::uint32_t seed = 12345;
    const auto random = [&seed](std::size_t below) {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<std::size_t>(seed >> 8U) % below;
    };
    for (int walk = 0; walk < 3000; ++walk) {
        std::u16string text;
        for (;;) {
            const std::vector<std::u16string_view> keys = KeysThatMayFollow(text, Index());
            if (keys.empty() || random(4) == 0) {
                break;
            }
            text += keys[random(keys.size())];
        }
        std::u16string completed = text;
        while (!IsPlate(completed)) {
            const std::vector<std::u16string_view> keys = KeysThatMayFollow(completed, Index());
            ASSERT_FALSE(keys.empty()) << Utf8(text) << " leads nowhere from " << Utf8(completed);
            // A digit where one may come, which every serial takes.
            const auto digit = std::find(keys.begin(), keys.end(), u"0");
            completed += digit != keys.end() ? *digit : keys.front();
        }
    }
}

// No plate is left out: numbers the grammar reads as plates, found by
// changing one unit at a time of plates of every shape, begin with keys the
// keyboard offers at every step.
TEST(MayBeginPlate, IsTrueOfEveryPrefixOfEveryPlate) {
    const std::u16string_view units = u"粤京粵沪ADFGIJKOWZ0159使民航挂学警港澳领试应急";
    std::vector<std::u16string> plates = {u"粤B12345",  u"粤B1234学", u"粤Z1234港", u"粤B1234应急", u"粤BD12345",
                                          u"粤B12345F", u"使189001",  u"189001使",  u"WJ粤1006X",   u"WJ1006X",
                                          u"民航B9016", u"ZB00221",   u"粵B"};
    std::uint32_t seed = 54321;
    const auto random = [&seed](std::size_t below) {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<std::size_t>(seed >> 8U) % below;
    };
    for (int step = 0; step < 200000; ++step) {
        std::u16string plate = plates[random(plates.size())];
        plate[random(plate.size())] = units[random(units.size())];
        if (!IsPlate(plate)) {
            continue;
        }
        for (std::size_t size = 0; size <= plate.size(); ++size) {
            ASSERT_TRUE(MayBeginPlate(std::u16string_view(plate).substr(0, size), Index())) << Utf8(plate);
        }
        if (plates.size() < 5000) {
            plates.push_back(plate);
        }
    }
}

}  // namespace
}  // namespace varnolix
