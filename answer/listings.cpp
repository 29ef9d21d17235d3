#include "answer/listings.h"

#include <utility>

#include "answer/codes.h"
#include "answer/people.h"
#include "answer/rows.h"
#include "answer/utf8.h"

namespace varnolix {
namespace {

// The texts of the prefix's table lines, or nullptr when the table lacks it.
const PrefixTexts* TableTexts(const CurrentArea& current, const AnswerBook& book) {
    const PrefixEntry* entry = book.Index().Find(current.abbreviation, current.letter);
    return entry != nullptr && entry->found ? &book.Of(*entry) : nullptr;
}

}  // namespace

void AppendQueryJson(std::string& out, std::string_view input, bool found, std::span<const std::u16string_view> lines) {
    out += R"({"input":)";
    AppendJsonString(out, DecodeUtf8Lossy(input));
    out += R"(,"status":")";
    out += CodeOf(found ? Status::Found : Status::NotFound);
    out += R"(","lines":)";
    AppendJsonStrings(out, lines);
    out += "}\n";
}

void AppendCurrentAreaPlain(std::string& out, const CurrentArea& current, const AnswerBook& book) {
    AppendUtf8(out, std::u16string{current.abbreviation, current.letter});
    out += '\t';
    AppendUtf8(out, current.area);
    out += '\t';
    out += current.code != 0 ? std::to_string(current.code) : std::string();
    out += '\t';
    out += CodeOf(current.status);
    out += '\t';
    out += current.since != 0 ? std::to_string(current.since) : std::string();
    out += '\t';
    const PrefixTexts* texts = TableTexts(current, book);
    out += texts != nullptr ? std::string_view(texts->linesPlain) : std::string_view();
    out += '\n';
}

void AppendCurrentAreaJson(std::string& out, const CurrentArea& current, const AnswerBook& book) {
    out += R"({"prefix":)";
    AppendJsonString(out, std::u16string{current.abbreviation, current.letter});
    AppendCurrentJson(out, &current);
    out += R"(,"table":)";
    const PrefixTexts* texts = TableTexts(current, book);
    out += texts != nullptr ? std::string_view(texts->linesJson) : std::string_view("[]");
    out += "}\n";
}

void AppendDataDatesText(std::string& out) {
    const DataDates dates = DatesOfData();
    out += "Data: the 2018 table of ";
    out += dates.table;
    out += "; today's areas from the open prefix\nlist of ";
    out += dates.prefixList;
    out += dates.newestAddition.empty() ? " and the division list of " : ", the division list of ";
    out += dates.divisionList;
    if (!dates.newestAddition.empty()) {
        out += " and reviewed additions\nin use by ";
        out += dates.newestAddition;
    }
    out += ".\n";
}

void AppendDataDatesTextZh(std::string& out) {
    const DataDates dates = DatesOfData();
    out += "数据日期：2018 号牌表 ";
    out += dates.table;
    out += "；今日地区依据号牌代码表（";
    out += dates.prefixList;
    out += dates.newestAddition.empty() ? "）和行政区划（" : "）、行政区划（";
    out += dates.divisionList;
    if (!dates.newestAddition.empty()) {
        out += "）和经核实的新增号段（启用至 ";
        out += dates.newestAddition;
    }
    out += "）。";
}

void AppendDataDatesJson(std::string& out) {
    const DataDates dates = DatesOfData();
    const std::pair<std::string_view, std::string_view> fields[] = {{"table", dates.table},
                                                                    {"prefixList", dates.prefixList},
                                                                    {"divisionList", dates.divisionList},
                                                                    {"newestAddition", dates.newestAddition}};
    char before = '{';  // the dates are ASCII digits and hyphens: nothing to escape
    for (const auto& [name, date] : fields) {
        if (date.empty()) {
            continue;
        }
        out += before;
        out += '"';
        out += name;
        out += R"(":")";
        out += date;
        out += '"';
        before = ',';
    }
    out += before == '{' ? "{}" : "}";
}

namespace {

// Appends "people":{"headline":…,"sentences":[…]}.
void AppendPeopleJson(std::string& out, const PeopleAnswer& people) {
    out += R"("people":{"headline":)";
    AppendJsonString(out, DecodeUtf8Lossy(people.headline));
    out += R"(,"sentences":[)";
    for (std::size_t i = 0; i < people.sentences.size(); ++i) {
        out += i > 0 ? "," : "";
        AppendJsonString(out, DecodeUtf8Lossy(people.sentences[i]));
    }
    out += "]}";
}

}  // namespace

void AppendSearchJson(std::string& out, std::string_view input, const QueryAnswer& query, const AnswerBook& book) {
    out += R"({"query":)";
    AppendJsonString(out, DecodeUtf8Lossy(input));
    out += R"(,"kind":")";
    out += CodeOf(query.kind);
    out += '"';
    if (query.kind == QueryKind::Number || query.kind == QueryKind::Prefix) {
        const RowAnswer answer = AnswerRow(input, book);
        out += R"(,"answer":)";
        AppendJsonRow(out, input, answer);
        out.pop_back();  // its line break
    }
    if (query.kind != QueryKind::None) {
        out += ',';
        AppendPeopleJson(out, ForPeople(input, query, book));
    }
    out += R"(,"areas":[)";
    for (std::size_t i = 0; i < query.prefixes.size(); ++i) {
        const CurrentArea& area = *query.prefixes[i];
        out += i > 0 ? "," : "";
        AppendCurrentAreaJson(out, area, book);
        out.pop_back();  // its line break
        if (query.prefixes.size() > 1) {
            out.pop_back();  // and its end, for the prefix's own answer for people
            out += ',';
            std::string prefix;
            AppendUtf8(prefix, std::u16string{area.abbreviation, area.letter});
            AppendPeopleJson(out, ForPeople(AnswerRow(prefix, book)));
            out += '}';
        }
    }
    out += R"(],"lines":)";
    AppendJsonStrings(out, query.lines);
    out += "}\n";
}

void AppendSearchPlain(std::string& out, std::string_view input, const QueryAnswer& query, const AnswerBook& book) {
    if (query.kind == QueryKind::Number || query.kind == QueryKind::Prefix) {
        AppendPlainRow(out, input, AnswerRow(input, book));
        return;
    }
    out += CurrentAreaHeader;
    for (const CurrentArea* area : query.prefixes) {
        AppendCurrentAreaPlain(out, *area, book);
    }
}

}  // namespace varnolix
