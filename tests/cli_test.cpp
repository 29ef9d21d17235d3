#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "answer/answer_book.h"
#include "answer/utf8.h"
#include "cli/fast_rows.h"
#include "cli/io.h"
#include "cli/tool.h"
#include "lookup/current_areas.h"
#include "lookup/plate_number.h"
#include "lookup/plate_query.h"
#include "lookup/plate_table.h"
#include "tables/encoding.h"
#include "tables/records.h"
#include "tests/generated_rows.h"

namespace varnolix::cli {
namespace {

using namespace std::string_view_literals;
using namespace varnolix::tables;

const AnswerBook& Book() {
    static const AnswerBook book;
    return book;
}

TEST(AnswerBook, FieldsLeaveOutParenthesesAndPadding) {
    const struct {
        char16_t abbreviation, letter;
        std::string_view province, regions;
    } cases[] = {
        {u'蒙', u'M', "内蒙古", "阿拉善盟"},
        {u'云', u'S', "云南省", "临沧地区"},
        {u'黑', u'A', "黑龙江省", "哈尔滨市"},
        {u'津', u'B', "天津市", "天津市"},
        {u'渝', u'A', "重庆市", "重庆市区（江南）"},
        {u'云', u'A', "云南省", "昆明市 / 东川市"},
        {u'京', u'Z', "北京市", ""},
    };
    for (const auto& c : cases) {
        const PrefixEntry* entry = Book().Index().Find(c.abbreviation, c.letter);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Book().Of(*entry).regions, c.regions);
        EXPECT_EQ(Book().ProvinceOf(c.abbreviation), c.province);
    }
}

// The fast path answers exactly as the general one wherever it answers: a
// row's first of its reading, and a later one from the text the first left.
// Rows whose echo each form shows its own way, and other issuers' plates,
// are passed on.
TEST(FastRows, AgreesWithTheGeneralPath) {
    // The kept starts of rows too long to read (MaxRowBytes + 1 bytes).
    const std::string overlong = "粤B" + std::string(MaxRowBytes + 1 - 4, '9');
    const std::string overlongPair = std::string(EchoLimit - 1, 'a') + "\U0001F600" + std::string(MaxRowBytes, 'a');
    const std::string overlongEarlyTab = "粤B\t" + std::string(MaxRowBytes, '9');
    const std::string overlongLateTab = std::string(EchoLimit, '9') + "\t" + std::string(MaxRowBytes, '9');
    const struct {
        std::string_view row;
        bool fast;
    } cases[] = {
        {"粤B12345", true},
        {"粤b12a45", true},
        {"粤B·12345", true},
        {"粤B 123-45.", true},
        {"粤BD12345", true},
        {"粤BA12345", true},
        {"粤BK12345", true},
        {"粤B12345F", true},
        {"粤Ｂ１２３４５", true},
        {"粤B⋅12345", true},
        {"粤bf1a345", true},  // no shape: the last four of a new-energy plate are digits
        {"粤B", true},
        {"粤B-", true},
        {"粤B1", true},
        {"粤B123456789012345", true},
        {"京IABCDE", true},  // a prefix no table line has
        {"京Z12345", true},
        {"粤B1234", true},
        {"粤B1234567", true},
        {"粤B12O45", true},
        {"粤B1234学", true},
        {"粤Z1234港", true},
        {"粤B1234应急", true},
        {"北B12345", true},
        {"粗B12345", true},  // no abbreviation
        {"粤", true},        // no letter
        {"", true},          // empty
        {"X12345", true},    // no province
        {"X 12345", true},
        {"b12ab3456789012", true},
        {"粤B\t12345", false},
        {"\"粤B12345", false},
        {"粤B12345\\", false},
        {"ZB00221", false},  // a military plate
        {"zb00221", false},
        {"WJ12345", false},  // an armed-police plate
        {"WJ粤1006X", false},
        {"使189001", false},
        // Not UTF-8, or too long to read: shown with U+FFFD, the long cut.
        {"\xE7\xB2"
         "B12345",
         true},  // a cut character
        {"\xFF", true},
        {"粤\xC0\xAF"
         "12345",
         true},                  // an overlong form
        {"\xED\xA0\x80", true},  // a surrogate
        {"\xFF\x01", false},     // a control character: each form shows it its own way
        {"\xFF\"", false},
        {"\xFF\\", false},
        {overlong, true},
        {overlongPair, true},  // a pair cut where the echo ends
        {overlongEarlyTab, false},
        {overlongLateTab, true},  // the tab is not shown
    };
    for (const bool json : {false, true}) {
        FastRows fast(Book());
        StringSink out;
        RowWriter writer(out, true);
        // Twice over: the first row of each reading makes its text, the
        // second is answered from it.
        for (int round = 0; round < 2; ++round) {
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.row << (json ? " json" : " plain") << " round " << round);
                const RowAnswer answer = AnswerRow(c.row, Book());
                std::string general;
                if (json) {
                    AppendJsonRow(general, c.row, answer);
                } else {
                    AppendPlainRow(general, c.row, answer);
                }
                out.text.clear();
                Status status = Status::Invalid;
                RowError error = RowError::None;
                EXPECT_EQ(fast.Append(writer, c.row, json, status, error), c.fast);
                EXPECT_EQ(out.text, c.fast ? general : "");
                if (c.fast) {
                    EXPECT_EQ(status, answer.status);
                    EXPECT_EQ(error, answer.error);
                }
            }
        }
    }
}

TEST(Utf8, DecodesStrictly) {
    const struct {
        std::string_view bytes;
        bool valid;
        std::u16string_view text;
    } cases[] = {
        {"", true, u""},
        {"A\0B"sv, true, u"A\0B"sv},
        {"\xE7\xB2\xA4", true, u"粤"},
        {"\xF0\x9F\x9A\x97", true, u"\xD83D\xDE97"},
        {"\xE7\xB2", false, u""},          // truncated
        {"\xC0\xAF", false, u""},          // overlong /
        {"\xE0\x80\xAF", false, u""},      // overlong, three bytes
        {"\xED\xA0\x80", false, u""},      // a surrogate
        {"\xF4\x90\x80\x80", false, u""},  // beyond U+10FFFF
        {"\x80", false, u""},              // a lone continuation byte
        {"\xFF", false, u""},
    };
    for (const auto& c : cases) {
        std::u16string out;
        EXPECT_EQ(DecodeUtf8(c.bytes, out), c.valid) << c.bytes;
        if (c.valid) {
            EXPECT_EQ(out, c.text);
            EXPECT_EQ(ToUtf8(out), c.bytes);
        }
    }
    EXPECT_EQ(DecodeUtf8Lossy("a\xFF\xE7\xB2"), u"a\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

// Every row `input` holds, read `chunk` bytes at a time, with a limit of 256
// bytes.
std::vector<std::string> ReadRows(const std::string& input, std::size_t chunk) {
    StringSource source(input, chunk);
    RowReader reader(source, 256);
    std::vector<std::string> rows;
    std::string_view row;
    while (reader.Next(row)) {
        rows.emplace_back(row);
    }
    EXPECT_FALSE(reader.Failed());
    return rows;
}

TEST(RowReader, DropsAByteOrderMarkBeforeMeasuringTheFirstRow) {
    const std::string longest(256, 'x');
    const struct {
        std::string input;
        std::vector<std::string> rows;  // a row longer than the limit is cut after one byte more
    } cases[] = {
        {"\xEF\xBB\xBF" + longest + "\n" + longest, {longest, longest}},
        {"\xEF\xBB\xBF" + longest + "xy\n", {longest + "x"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\n", {""}},
        {"\xEF\xBB", {"\xEF\xBB"}},
        {"x\n\xEF\xBB\xBF", {"x", "\xEF\xBB\xBF"}},  // only at the very start
    };
    for (const auto& c : cases) {
        for (const std::size_t chunk : {1, 2, 100000}) {
            SCOPED_TRACE(::testing::Message() << c.input.size() << " bytes, chunk " << chunk);
            EXPECT_EQ(ReadRows(c.input, chunk), c.rows);
        }
    }
}

TEST(RowReader, SplitsRowsHoweverTheInputArrives) {
    const std::string input = "\xEF\xBB\xBF粤B\r\n\n" + std::string(300, 'x') + "\n沪A\r\nlast";
    for (const std::size_t chunk : {1, 2, 7, 64, 100000}) {
        EXPECT_EQ(ReadRows(input, chunk), (std::vector<std::string>{"粤B", "", std::string(257, 'x'), "沪A", "last"}))
            << "chunk " << chunk;
    }
}

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun RunTool(std::vector<std::string_view> args, std::string input = {}) {
    StringSource in(std::move(input));
    StringSink out;
    StringSink err;
    const int status = RunLookupTool(args, in, out, err, false);
    return {status, out.text, err.text};
}

TEST(LookupTool, Modes) {
    const struct {
        std::vector<std::string_view> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--plate", "京", "a"}, "", 0, "京A北京市（京）北京市\n", ""},
        {{"--plate", "云", "B"}, "", 1, "对不起,没有查到您要的信息\n", ""},
        {{"--region", "沧州市"}, "", 0, "冀J河北省（冀）沧州市\n冀S河北省（冀）沧州市\n", ""},
        {{"--json", "--plate", "云", "A"},
         "",
         0,
         "{\"input\":\"云A\",\"status\":\"found\",\"lines\":[\"云A云南省（云）昆明市\",\"云A云南省（云）东川市\"]}\n",
         ""},
        // Today's names and codes, apart from the 2018 table: a former
        // name, a code, a prefix the table lacks, and nothing.
        {{"--area", "襄樊"},
         "",
         0,
         "prefix\tarea\tcode\tstatus\tsince\ttable\n鄂F\t襄阳市\t420600\trenamed\t2010\t鄂F湖北省（鄂）襄樊市\n",
         ""},
        {{"--json", "--area", "460400"},
         "",
         0,
         "{\"prefix\":\"琼F\",\"current\":{\"area\":\"儋州市\",\"code\":\"460400\",\"status\":\"current\","
         "\"seat\":{\"lat\":19.50,\"lon\":109.58}},\"table\":[]}\n",
         ""},
        {{"--area", "无此地"}, "", 1, "prefix\tarea\tcode\tstatus\tsince\ttable\n", ""},
        {{"--area"},
         "",
         2,
         "",
         "varnolix-lookup: error: --area needs a place or a division code\nTry 'varnolix-lookup --help' for more "
         "information.\n"},
        {{"粤B·12345", "京z"},
         "",
         1,
         "粤B·12345\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t440000\t"
         "\n"
         "京z\tnot-found\t\t\t\t\t\t京Z\t北京市\t\t\t北京市\t110000\t\n",
         ""},
        // Today's new-energy series and the forms input methods and typeset
        // pages produce; the echo is the input as given.
        {{"粤BA12345", "粤BK12345", "沪AG12345", "粤Ｂ１２３４５", "粤B⋅12345"},
         "",
         0,
         "粤BA12345\tfound\tnew-energy\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\tbattery-"
         "electric\tcurrent\t广东省\t440000\t\n"
         "粤BK12345\tfound\tnew-"
         "energy\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\tother\tcurrent\t广东省\t440000\t\n"
         "沪AG12345\tfound\tnew-"
         "energy\t沪A上海市（沪）上海市\t\t上海市\t310000\t沪A\t上海市\tother\tcurrent\t上海市\t310000\t\n"
         "粤Ｂ１２３４５\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t4400"
         "00\t\n"
         "粤B⋅12345\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t440000\t"
         "\n",
         ""},
        {{"--json", "粤BA12345", "粤B12345F"},
         "",
         0,
         "{\"input\":\"粤BA12345\",\"status\":\"found\",\"prefix\":\"粤B\",\"kind\":\"new-energy\",\"energy\":"
         "\"battery-electric\",\"province\":\"广东省\",\"province_name\":\"广东省\",\"province_code\":\"440000\","
         "\"region\":\"深圳市\",\"current\":{\"area\":\"深圳市\","
         "\"code\":\"440300\",\"status\":\"current\",\"seat\":{\"lat\":22.55,\"lon\":114.05}},"
         "\"lines\":[\"粤B广东省（粤）深圳市\"]}\n"
         "{\"input\":\"粤B12345F\",\"status\":\"found\",\"prefix\":\"粤B\",\"kind\":\"new-energy\",\"energy\":"
         "\"other\",\"province\":\"广东省\",\"province_name\":\"广东省\",\"province_code\":\"440000\",\"region\":"
         "\"深圳市\",\"current\":{\"area\":\"深圳市\","
         "\"code\":\"440300\",\"status\":\"current\",\"seat\":{\"lat\":22.55,\"lon\":114.05}},"
         "\"lines\":[\"粤B广东省（粤）深圳市\"]}\n",
         ""},
        {{"--json", "蒙M1234学"},
         "",
         0,
         "{\"input\":\"蒙M1234学\",\"status\":\"found\",\"prefix\":\"蒙M\",\"kind\":\"coach\",\"province\":\"内蒙古\","
         "\"province_name\":\"内蒙古自治区\",\"province_code\":\"150000\","
         "\"region\":\"阿拉善盟\",\"current\":{\"area\":\"阿拉善盟\",\"code\":\"152900\",\"status\":\"current\","
         "\"seat\":{\"lat\":40.48,\"lon\":102.85}},"
         "\"lines\":[\"蒙M\u3000内蒙古（蒙）\u3000阿拉善盟\"]}\n",
         ""},
        // Other issuers' plates are no line of the table, but are plates.
        {{"使189001", "WJ粤1006X"},
         "",
         1,
         "使189001\tnot-found\tembassy\t\t\t\t\t\t\t\t\t\t\t\n"
         "WJ粤1006X\tnot-found\tarmed-police\t\t\t\t\t\t广东省\t\t\t广东省\t440000\t\n",
         ""},
        {{"--json", "-"},
         "WJ粤1006X\nZB00221\n",
         1,
         "{\"input\":\"WJ粤1006X\",\"status\":\"not-found\",\"kind\":\"armed-police\",\"province\":\"广东省\","
         "\"province_name\":\"广东省\",\"province_code\":\"440000\","
         "\"lines\":[]}\n"
         "{\"input\":\"ZB00221\",\"status\":\"not-found\",\"kind\":\"military\","
         "\"lines\":[]}\n",
         ""},
        {{"-"},
         "粤B12345\n\xFF\n\n沪A\t1\n",
         1,
         "粤B12345\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t广东省\t440000\t\n"
         "\xEF\xBF\xBD\tinvalid\t\t\tinvalid UTF-8\t\t\t\t\t\t\t\t\t\n"
         "\tinvalid\t\t\tempty plate number\t\t\t\t\t\t\t\t\t\n"
         "沪A\xEF\xBF\xBD"
         "1\tfound\t\t沪A上海市（沪）上海市\tnot a valid plate number "
         "shape\t上海市\t310000\t沪A\t上海市\t\tcurrent\t上海市\t310000\t\n",
         "varnolix-lookup: error: row 2: invalid UTF-8 (and 1 more invalid rows)\n"},
        {{"--json", "-"},
         "\"x\"\n",
         1,
         "{\"input\":\"\\\"x\\\"\",\"status\":\"invalid\",\"error\":\"does not begin with a province "
         "abbreviation\",\"error_code\":\"no-province\",\"lines\":[]}\n",
         "varnolix-lookup: error: row 1: does not begin with a province abbreviation\n"},
        {{"粤"},
         "",
         1,
         "粤\tinvalid\t\t\tno letter after the province abbreviation\t\t\t\t\t\t\t\t\t\n",
         "varnolix-lookup: error: argument 1: no letter after the province abbreviation\n"},
        // Today's area: renamed since the table, dissolved, a prefix the table lacks, and one that
        // the open data lack too, from a reviewed addition.
        {{"--json", "鄂F12345", "皖Q12345", "琼F12345", "苏U12345"},
         "",
         1,
         "{\"input\":\"鄂F12345\",\"status\":\"found\",\"prefix\":\"鄂F\",\"kind\":\"regular\",\"province\":"
         "\"湖北省\",\"province_name\":\"湖北省\",\"province_code\":\"420000\",\"region\":\"襄樊市\",\"current\":{"
         "\"area\":\"襄阳市\",\"code\":\"420600\",\"status\":"
         "\"renamed\",\"since\":2010,\"seat\":{\"lat\":32.07,\"lon\":112.15}},\"lines\":[\"鄂F湖北省（鄂）襄樊市\"]}\n"
         "{\"input\":\"皖Q12345\",\"status\":\"found\",\"prefix\":\"皖Q\",\"kind\":\"regular\",\"province\":"
         "\"安徽省\",\"province_name\":\"安徽省\",\"province_code\":\"340000\",\"region\":\"巢湖市\",\"current\":{"
         "\"status\":\"dissolved\",\"since\":2011},\"lines\":"
         "[\"皖Q安徽省（皖）巢湖市\"]}\n"
         "{\"input\":\"琼F12345\",\"status\":\"not-found\",\"prefix\":\"琼F\",\"kind\":\"regular\",\"province\":"
         "\"海南省\",\"province_name\":\"海南省\",\"province_code\":\"460000\",\"current\":{\"area\":\"儋州市\","
         "\"code\":\"460400\",\"status\":\"current\",\"seat\":{\"lat\":19.50,\"lon\":109.58}},\"lines\":"
         "[]}\n"
         "{\"input\":\"苏U12345\",\"status\":\"not-found\",\"prefix\":\"苏U\",\"kind\":\"regular\",\"province\":"
         "\"江苏省\",\"province_name\":\"江苏省\",\"province_code\":\"320000\",\"current\":{\"area\":\"苏州市\","
         "\"code\":\"320500\",\"status\":\"added\",\"since\":2019,\"seat\":{\"lat\":31.30,\"lon\":120.62}},"
         "\"lines\":[]}\n",
         ""},
        // An office that is no division has an area but no code.
        {{"粤Z1234港"},
         "",
         0,
         "粤Z1234港\tfound\thong-"
         "kong\t粤Z广东省（粤）港澳进入内地车辆\t\t广东省公安厅交通管理局车辆管理所\t\t粤Z\t广东省\t\tcurrent\t广东省\t"
         "440000\t\n",
         ""},
        {{"--current"},
         "",
         2,
         "",
         "varnolix-lookup: error: --current goes only with --list\nTry 'varnolix-lookup --help' for more "
         "information.\n"},
        {{},
         "",
         2,
         "",
         "varnolix-lookup: error: no plate number given\nTry 'varnolix-lookup --help' for more information.\n"},
        {{"--plate"},
         "",
         2,
         "",
         "varnolix-lookup: error: --plate needs an abbreviation\nTry 'varnolix-lookup --help' for more information.\n"},
        {{"--plate", "\xE7\xB2"},
         "",
         2,
         "",
         "varnolix-lookup: error: the first operand of --plate is not valid UTF-8\nTry 'varnolix-lookup --help' for "
         "more information.\n"},
        {{"--list", "粤B"},
         "",
         2,
         "",
         "varnolix-lookup: error: plate numbers cannot go with --list\nTry 'varnolix-lookup --help' for more "
         "information.\n"},
        {{"-x"},
         "",
         2,
         "",
         "varnolix-lookup: error: unknown option '-x'\nTry 'varnolix-lookup --help' for more information.\n"},
        {{"--", "-x"},
         "",
         1,
         "-x\tinvalid\t\t\tdoes not begin with a province abbreviation\t\t\t\t\t\t\t\t\t\n",
         "varnolix-lookup: error: argument 2: does not begin with a province abbreviation\n"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string_view arg : c.args) {
            joined += std::string(arg) + ' ';
        }
        SCOPED_TRACE(joined);
        const ToolRun run = RunTool(c.args, c.input);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(LookupTool, VersionAndHelpEndWithTheDatesOfTheData) {
    const DataDates dates = DatesOfData();
    const std::string datesText = "Data: the 2018 table of " + std::string(dates.table) +
                                  "; today's areas from the open prefix\nlist of " + std::string(dates.prefixList) +
                                  ", the division list of " + std::string(dates.divisionList) +
                                  " and reviewed additions\nin use by " + std::string(dates.newestAddition) + ".\n";
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "varnolix-lookup " VARNOLIX_EXPECTED_VERSION "\n" + datesText);
    EXPECT_EQ(version.err, "");
    const ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: varnolix-lookup")) << help.out;
    EXPECT_TRUE(help.out.ends_with(" written.\n\n" + datesText)) << help.out;
}

TEST(LookupTool, ListsTheTableAsStored) {
    const ToolRun run = RunTool({"--list"});
    std::string expected;
    for (const std::u16string_view line : PlateTable) {
        expected += ToUtf8(line) + '\n';
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST(LookupTool, ListsTodaysAreasWithAHeader) {
    const ToolRun run = RunTool({"--list", "--current"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end = run.out.find('\n'); end != std::string::npos; end = run.out.find('\n', start)) {
        rows.push_back(run.out.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(rows.size(), CurrentAreas().size() + 1);
    EXPECT_EQ(rows[0], "prefix\tarea\tcode\tstatus\tsince\ttable");
    for (const std::string& row : rows) {
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 5) << row;
    }
    // Table lines for the prefixes the table has; nothing for those it lacks.
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "云A\t昆明市\t530100\tcurrent\t\t云A云南省（云）昆明市 | 云A云南省（云）东川市"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "琼F\t儋州市\t460400\tcurrent\t\t"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "皖Q\t\t\tdissolved\t2011\t皖Q安徽省（皖）巢湖市"), rows.end());
}

// In JSON every area with a division code has its seat, and no other.
TEST(LookupTool, ListsTodaysAreasInJsonWithTheirSeats) {
    const ToolRun run = RunTool({"--list", "--current", "--json"});
    EXPECT_EQ(run.status, 0);
    std::size_t rows = 0;
    std::size_t seats = 0;
    std::size_t start = 0;
    for (std::size_t end = run.out.find('\n'); end != std::string::npos; end = run.out.find('\n', start)) {
        const std::string row = run.out.substr(start, end - start);
        start = end + 1;
        ++rows;
        const bool coded = row.find("\"code\":") != std::string::npos;
        const std::size_t seat = row.find(R"(,"seat":{"lat":)");
        EXPECT_EQ(coded, seat != std::string::npos) << row;
        seats += seat != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(rows, CurrentAreas().size());
    EXPECT_GT(seats, 300u);
    EXPECT_NE(run.out.find("{\"prefix\":\"京A\",\"current\":{\"area\":\"北京市\",\"code\":\"110000\",\"status\":"
                           "\"current\",\"seat\":{\"lat\":39.90,\"lon\":116.41}},"),
              std::string::npos);
}

// The first line where `got` differs from `wanted`, beside it, for a
// failure's message rather than megabytes of output; empty when they agree.
std::string FirstDifference(const std::string& wanted, const std::string& got) {
    if (wanted == got) {
        return {};
    }
    const auto [a, b] = std::mismatch(wanted.begin(), wanted.end(), got.begin(), got.end());
    const std::size_t at = static_cast<std::size_t>(a - wanted.begin());
    const std::size_t start = at == 0 ? std::string::npos : wanted.rfind('\n', at - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return "wanted: " + wanted.substr(from, wanted.find('\n', from) - from) +
           "\ngot:    " + got.substr(from, got.find('\n', from) - from);
}

// The batch answers every row byte for byte as the same text answered as an
// argument: the fast path as the general one.
TEST(LookupTool, AnswersEveryRowOfABatchAsTheSameArgument) {
    for (const std::vector<std::string>& rows : RowGroups()) {
        std::vector<std::string_view> args = {"--"};
        std::string input;
        for (const std::string& row : rows) {
            if (row == "-") {
                continue;  // as an argument, standard input
            }
            args.push_back(row);
            input += row;
            input += '\n';
        }
        for (const bool json : {false, true}) {
            std::vector<std::string_view> jsonArgs = args;
            if (json) {
                jsonArgs.insert(jsonArgs.begin(), "--json");
            }
            const ToolRun one = RunTool(jsonArgs);
            const ToolRun batch = RunTool(
                json ? std::vector<std::string_view>{"--json", "-"} : std::vector<std::string_view>{"-"}, input);
            EXPECT_EQ(one.status, batch.status);
            if (const std::string difference = FirstDifference(one.out, batch.out); !difference.empty()) {
                ADD_FAILURE() << difference;
            }
        }
    }
}

// A table's rows are annotated as each row's plate is answered alone, from
// a cache of what each reading answers: TSV and CSV, UTF-8 and GB18030.
TEST(Table, AnswersEveryRowAsTheSamePlateAlone) {
    const AnswerBook& book = Book();
    for (const std::vector<std::string>& rows : RowGroups()) {
        for (const char delimiter : {'\t', ','}) {
            // UTF-8; GB18030 written back as GB18030 (each row as read, its
            // plate alone decoded) and as UTF-8 (each row decoded).
            for (const std::string_view encoding : {"", "gb18030", "gb18030 to utf-8"}) {
                const bool gb18030 = !encoding.empty();
                if (gb18030 && !EncodingAvailable(Encoding::Gb18030)) {
                    continue;
                }
                std::string input;
                std::string wanted;
                std::size_t number = 0;
                std::u16string decoded;
                for (const std::string& row : rows) {
                    // GB18030 holds only what UTF-8 can say.
                    if (gb18030 && !DecodeUtf8(row, decoded)) {
                        continue;
                    }
                    std::string record = std::to_string(++number);
                    AppendField(record, row, delimiter);
                    input += record + '\n';
                    wanted += record;
                    const RowAnswer answer = AnswerRow(row, book);
                    for (const Field field : TableColumns) {
                        AppendField(wanted, FieldText(field, answer), delimiter);
                    }
                    wanted += '\n';
                }
                const auto encoded = [](const std::string& text) {
                    StringSink encoded;
                    Gb18030Sink sink(encoded);
                    EXPECT_TRUE(sink.Write(text));
                    return encoded.text;
                };
                if (gb18030) {
                    input = encoded(input);
                }
                if (encoding == "gb18030") {
                    wanted = encoded(wanted);
                }
                std::vector<std::string_view> args = {"--field", "2", "-"};
                if (delimiter == ',') {
                    args.insert(args.begin(), "--csv");
                }
                if (gb18030) {
                    args.insert(args.begin(), {"--encoding", "gb18030"});
                }
                if (encoding == "gb18030 to utf-8") {
                    args.insert(args.begin(), {"--output-encoding", "utf-8"});
                }
                const ToolRun run = RunTool(args, input);
                SCOPED_TRACE(::testing::Message()
                             << (delimiter == ',' ? "CSV " : "TSV ") << encoding << " " << rows.front());
                if (const std::string difference = FirstDifference(wanted, run.out); !difference.empty()) {
                    ADD_FAILURE() << difference;
                }
            }
        }
    }
}

// Runs on several threads at once share the answer book and the tables of
// the lookup; each answers as a run alone does. Each thread's batch holds
// prefixes of its own, so that what a batch keeps of rows it has seen is
// made while the others run too. scripts/sanitize.sh runs this under
// ThreadSanitizer.
TEST(LookupTool, AnswersFromSeveralThreadsAtOnce) {
    constexpr std::size_t Threads = 4;
    const auto batchOf = [](std::size_t thread) {
        std::string input;
        for (std::size_t a = thread; a < Abbreviations.size(); a += Threads) {
            for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
                const std::string prefix = ToUtf8(std::u16string{Abbreviations[a], letter});
                for (const std::string_view serial : {"", "12345", "BA12345", "12345F", "1234学", "12", "1234应急"}) {
                    input += prefix;
                    input += serial;
                    input += '\n';
                }
            }
        }
        return input + "\xFF\n\nX12345\nZB00221\nWJ粤1006X\n粤Ｂ１２３４５\n";
    };
    const std::vector<std::vector<std::string_view>> runs = {
        {"-"}, {"--json", "-"}, {"粤B12345", "鄂F12345", "琼F1"}, {"--list", "--current"}, {"--region", "沧州"}};
    std::vector<std::vector<ToolRun>> together(Threads);
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                for (const auto& args : runs) {
                    together[t].push_back(RunTool(args, batchOf(t)));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    for (std::size_t t = 0; t < Threads; ++t) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            SCOPED_TRACE(::testing::Message() << "thread " << t << ", run " << r);
            const ToolRun alone = RunTool(runs[r], batchOf(t));
            EXPECT_EQ(together[t][r].status, alone.status);
            EXPECT_EQ(together[t][r].out, alone.out);
            EXPECT_EQ(together[t][r].err, alone.err);
        }
    }
}

TEST(LookupTool, AnswersOneRowPerInputRowAndShowsLongRowsCut) {
    std::string input;
    for (int i = 0; i < 1000; ++i) {
        input += (i % 3 == 0) ? "粤B12345\n" : (i % 3 == 1) ? std::string(5000, '9') + "\n" : "京a\r\n";
    }
    const ToolRun run = RunTool({"-"}, input);
    EXPECT_EQ(run.status, 1);
    std::size_t rows = 0;
    for (std::size_t pos = 0; (pos = run.out.find('\n', pos)) != std::string::npos; ++pos) {
        ++rows;
    }
    EXPECT_EQ(rows, 1000u);
    const std::string cut = std::string(64, '9') + "…\tinvalid\t\t\trow longer than 256 bytes\t\t\t\t\t\t\t\t\t\n";
    EXPECT_NE(run.out.find("粤B12345\tfound\tregular\t粤B广东省（粤）深圳市\t\t深圳市\t440300\t粤B\t广东省\t\tcurrent\t"
                           "广东省\t440000\t\n" +
                           cut + "京a\tfound"),
              std::string::npos);
}

// A sink that fails after it has taken `room` bytes, as a closed pipe does.
// A sink that takes `room` bytes, then fails with the system error `error`.
class FailingSink final : public ByteSink {
public:
    FailingSink(std::size_t room, int error) : room_(room), error_(error) {}
    bool Write(std::string_view bytes) override {
        ++writes_;
        if (bytes.size() > room_) {
            return false;
        }
        room_ -= bytes.size();
        return true;
    }
    [[nodiscard]] int Error() const noexcept override { return error_; }
    [[nodiscard]] int Writes() const { return writes_; }

private:
    int writes_ = 0;
    std::size_t room_;
    int error_;
};

// A source that fails at once with the system error `error`.
class FailingSource final : public ByteSource {
public:
    explicit FailingSource(int error) : error_(error) {}
    std::ptrdiff_t Read(char* /*buffer*/, std::size_t /*size*/) override { return -1; }
    [[nodiscard]] int Error() const noexcept override { return error_; }

private:
    int error_;
};

// A pipe that another program writes row by row: each row is there at
// once, and then nothing until that program has read what came of it. It
// keeps what the output held when each row after the first was asked for,
// and when the end was.
class TurnSource final : public ByteSource {
public:
    TurnSource(std::vector<std::string> turns, const StringSink& out) : turns_(std::move(turns)), out_(out) {}
    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
        if (std::exchange(waiting_, false)) {
            seen_.push_back(out_.text);
        }
        if (next_ == turns_.size()) {
            return 0;
        }
        const std::string& turn = turns_[next_];
        const std::size_t count = std::min(size, turn.size() - at_);
        std::copy_n(turn.data() + at_, count, buffer);
        at_ += count;
        if (at_ == turn.size()) {
            ++next_;
            at_ = 0;
            waiting_ = true;
        }
        return static_cast<std::ptrdiff_t>(count);
    }
    [[nodiscard]] bool Ready() const noexcept override { return !waiting_; }
    // What the output held at each read after a turn.
    [[nodiscard]] const std::vector<std::string>& Seen() const noexcept { return seen_; }

private:
    std::vector<std::string> seen_;
    std::vector<std::string> turns_;
    const StringSink& out_;
    std::size_t next_ = 0;
    std::size_t at_ = 0;
    bool waiting_ = false;
};

// Before a read that would wait, every row so far has its answer written,
// in rows and in tables.
TEST(LookupTool, WritesEachAnswerBeforeWaitingForMoreInput) {
    const struct {
        std::vector<std::string_view> args;
        std::vector<std::string> turns;
        std::vector<std::string> firstColumns;  // of what the output holds at each read after a turn
    } cases[] = {
        {{"-"}, {"粤B12345\n", "京A\n云a\n", "鄂F1"}, {"粤B12345", "粤B12345 京A 云a", "粤B12345 京A 云a"}},
        {{"--field", "车牌号", "-"}, {"车牌号\t备注\n", "粤B12345\tx\n"}, {"车牌号", "车牌号 粤B12345"}},
    };
    for (const auto& c : cases) {
        StringSink out;
        StringSink err;
        TurnSource in(c.turns, out);
        RunLookupTool(c.args, in, out, err, false);
        std::vector<std::string> got;
        for (const std::string& seen : in.Seen()) {
            std::string firsts;
            std::istringstream rows(seen);
            for (std::string row; std::getline(rows, row);) {
                if (!firsts.empty()) {
                    firsts += ' ';
                }
                firsts.append(row, 0, row.find('\t'));
            }
            got.push_back(firsts);
        }
        EXPECT_EQ(got, c.firstColumns) << c.args.front();
    }
}

// A closed pipe ends the run quietly; any other failed write is named, with
// the system's reason, and the run stops at it.
TEST(LookupTool, StopsWhenTheOutputFailsAndSaysWhyUnlessItClosed) {
    std::string input;
    for (int i = 0; i < 100000; ++i) {
        input += "粤B12345\n";
    }
    const struct {
        int error;
        std::string err;
    } cases[] = {
        {EPIPE, ""},
        {ENOSPC, "varnolix-lookup: error: cannot write output: " + ErrorText(ENOSPC) + "\n"},
        {0, "varnolix-lookup: error: cannot write output\n"},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string_view>& args :
             {std::vector<std::string_view>{"-"}, std::vector<std::string_view>{"--list"}}) {
            StringSource in(input);
            FailingSink out(100, c.error);
            StringSink err;
            EXPECT_EQ(RunLookupTool(args, in, out, err, false), ExitInputOutput);
            EXPECT_EQ(out.Writes(), 1);
            EXPECT_EQ(err.text, c.err);
        }
    }
}

TEST(LookupTool, SaysWhyTheInputCannotBeRead) {
    FailingSource in(EISDIR);
    StringSink out;
    StringSink err;
    const std::vector<std::string_view> args = {"-"};
    EXPECT_EQ(RunLookupTool(args, in, out, err, false), ExitInputOutput);
    EXPECT_EQ(out.text, "");
    EXPECT_EQ(err.text, "varnolix-lookup: error: cannot read standard input after row 0: " + ErrorText(EISDIR) + "\n");
}

}  // namespace
}  // namespace varnolix::cli
