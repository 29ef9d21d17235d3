// Answers in plain Chinese: the place first, then what explains it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/answer_book.h"
#include "answer/people.h"
#include "answer/rows.h"
#include "answer/utf8.h"
#include "lookup/search.h"

namespace varnolix {
namespace {

TEST(People, NameThePlaceFirstAndSayWhatChanged) {
    const AnswerBook book;
    const struct {
        std::string_view row;
        std::string_view headline;
        std::vector<std::string> sentences;
    } cases[] = {
        {"粤B12345", "粤B · 广东省深圳市", {"号牌种类：普通。"}},
        {"京A", "京A · 北京市", {}},
        {"粤BD12345", "粤B · 广东省深圳市", {"号牌种类：新能源（纯电动）。"}},
        {"鄂F12345", "鄂F · 湖北省襄阳市", {"2018 年表中写作襄樊市，2010 年更名为襄阳市。", "号牌种类：普通。"}},
        {"鲁S", "鲁S · 山东省济南市", {"2018 年表中写作莱芜市，2018 年并入济南市。"}},
        {"皖Q", "皖Q · 安徽省", {"2018 年表中写作巢湖市，2011 年撤销，这个号段今日没有对应的地区。"}},
        {"苏U12345", "苏U · 江苏省苏州市", {"苏U 不在 2018 年表中，2019 年起启用。", "号牌种类：普通。"}},
        {"琼F", "琼F · 海南省儋州市", {"琼F 不在 2018 年表中，今日数据记为儋州市。"}},
        {"冀S", "冀S · 河北省", {"今日所属地区无法从公开数据确定。"}},
        {"WJ粤1006X", "武警号牌", {"这类号牌不对应某个地区，号码中的省份是广东省。"}},
        {"ZB00221", "军队号牌", {"这类号牌不对应某个地区。"}},
        {"粤B12345黄", "粤B · 广东省深圳市", {"号牌种类：普通。", "号牌颜色：黄色。"}},
        {"京Z1234", "京Z · 北京市", {"号码不是有效的号牌格式。"}},
        {"北京", "号码不以省份简称开头", {"号牌号码以省份简称和一个字母开头，例如 粤B12345。"}},
    };
    for (const auto& c : cases) {
        const PeopleAnswer people = ForPeople(AnswerRow(c.row, book));
        EXPECT_EQ(people.headline, c.headline) << c.row;
        EXPECT_EQ(people.sentences, c.sentences) << c.row;
    }
}

}  // namespace
}  // namespace varnolix

namespace varnolix {
namespace {

// A search box's text: one prefix answers as that prefix; several as what
// was searched and how many; none as not found, and what may be searched.
TEST(People, AnswerEverySearchInPlainChinese) {
    const AnswerBook book;
    const std::string hint =
        "可以输入车牌号码（粤B12345）、号牌前缀（粤B）、省份简称（粤）、地名（沧州、襄阳）或区划代码（420600）。";
    const struct {
        std::string_view text;
        std::string_view headline;
        std::vector<std::string> sentences;
    } cases[] = {
        {"襄阳", "鄂F · 湖北省襄阳市", {"2018 年表中写作襄樊市，2010 年更名为襄阳市。"}},
        {"420600", "鄂F · 湖北省襄阳市", {"2018 年表中写作襄樊市，2010 年更名为襄阳市。"}},
        {"儋州", "琼F · 海南省儋州市", {"琼F 不在 2018 年表中，今日数据记为儋州市。"}},
        {"沧州", "沧州：2 个号牌前缀", {}},
        {"粤", "粤 · 广东省：25 个号牌前缀", {}},
        {"粵B12345", "粤B · 广东省深圳市", {"号牌种类：普通。"}},
        {"无此地", "没有找到“无此地”", {hint}},
        {"999999", "没有找到“999999”", {hint}},
        {"ABC", "号码不以省份简称开头", {"号牌号码以省份简称和一个字母开头，例如 粤B12345。"}},
        {"  ", "", {}},
    };
    for (const auto& c : cases) {
        const PeopleAnswer people = ForPeople(c.text, Search(DecodeUtf8Lossy(c.text), book.Index()), book);
        EXPECT_EQ(people.headline, c.headline) << c.text;
        EXPECT_EQ(people.sentences, c.sentences) << c.text;
    }
}

}  // namespace
}  // namespace varnolix
