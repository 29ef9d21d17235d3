#include "answer/people.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/codes.h"
#include "answer/utf8.h"
#include "lookup/current_areas.h"

namespace varnolix {
namespace {

// The kinds of plate whose number names no region of the table.
bool NamesNoRegion(PlateKind kind) noexcept {
    return kind == PlateKind::Embassy || kind == PlateKind::ArmedPolice || kind == PlateKind::Aviation ||
           kind == PlateKind::Military;
}

std::string Utf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(out, text);
    return out;
}

// The place as people name it: the province, then the area within it,
// once where the area is the province (a municipality) or begins with its
// name (an office of the province).
std::string Place(std::string_view province, std::string_view area) {
    if (area.empty()) {
        return std::string(province);
    }
    if (area.starts_with(province)) {
        return std::string(area);
    }
    return std::string(province) + std::string(area);
}

// How today's area of `current` stands to the 2018 table's text, as one
// sentence; empty where it is as the table says.
std::string AreaSentence(const RowAnswer& answer, const CurrentArea& current) {
    const std::string area = Utf8(current.area);
    const std::string former = Utf8(current.former);
    const std::string since = current.since > 0 ? std::to_string(current.since) + " 年" : std::string();
    const std::string table = answer.texts != nullptr ? answer.texts->regions : std::string();
    const std::string prefix = answer.texts != nullptr ? answer.texts->prefix : std::string();
    const std::string_view label = WordsOf(current.status).label;
    switch (current.status) {
        case AreaStatus::Renamed:
        case AreaStatus::Merged:
            return "2018 年表中写作" + (former.empty() ? table : former) + "，" + since + std::string(label) +
                   (current.status == AreaStatus::Renamed ? "为" : "") + area + "。";
        case AreaStatus::Dissolved:
            return "2018 年表中写作" + (former.empty() ? table : former) + "，" + since + std::string(label) +
                   (area.empty() ? "，这个号段今日没有对应的地区。" : "，今属" + area + "。");
        case AreaStatus::Corrected:
            return "2018 年表中写作" + table + "，" + std::string(label) + "。";
        case AreaStatus::Added:
            return prefix + " 不在 2018 年表中，" + since + "起启用。";
        case AreaStatus::Unknown:
            return area.empty() ? "今日所属地区无法从公开数据确定。" : std::string();
        case AreaStatus::Current:
        case AreaStatus::Count:
            break;
    }
    if (answer.status == Status::NotFound && !area.empty()) {
        return prefix + " 不在 2018 年表中，今日数据记为" + area + "。";
    }
    return {};
}

}  // namespace

PeopleAnswer ForPeople(const RowAnswer& answer) {
    PeopleAnswer people;
    const ParsedPlate& plate = answer.plate;
    if (answer.status == Status::Invalid) {
        people.headline = WordsOf(answer.error).label;
        people.sentences.emplace_back("号牌号码以省份简称和一个字母开头，例如 粤B12345。");
        return people;
    }
    const std::string_view province = answer.provinceName;
    if (NamesNoRegion(plate.kind)) {
        people.headline = std::string(WordsOf(plate.kind).label) + "号牌";
        people.sentences.emplace_back("这类号牌不对应某个地区" +
                                      (province.empty() ? std::string() : "，号码中的省份是" + std::string(province)) +
                                      "。");
    } else {
        const CurrentArea* current = nullptr;
        if (plate.prefix != nullptr) {
            current = FindCurrentArea(plate.prefix->prefix[0], plate.prefix->prefix[1]);
        }
        const std::string area = current != nullptr ? Utf8(current->area) : std::string();
        const std::string prefix = answer.texts != nullptr ? answer.texts->prefix : std::string();
        people.headline = (prefix.empty() ? std::string() : prefix + " · ") + Place(province, area);
        if (current != nullptr) {
            if (std::string sentence = AreaSentence(answer, *current); !sentence.empty()) {
                people.sentences.push_back(std::move(sentence));
            }
        }
        if (plate.kind != PlateKind::None) {
            std::string kind = "号牌种类：" + std::string(WordsOf(plate.kind).label);
            if (plate.power != PowerGroup::None) {
                kind += "（" + std::string(WordsOf(plate.power).label) + "）";
            }
            people.sentences.push_back(kind + "。");
        }
    }
    if (plate.colour != PlateColour::None) {
        people.sentences.push_back("号牌颜色：" + std::string(WordsOf(plate.colour).label) + "。");
    }
    if (const RowNote note = NoteOf(answer); note != RowNote::None) {
        people.sentences.push_back(std::string(WordsOf(note).label) + "。");
    }
    return people;
}

PeopleAnswer ForPeople(std::string_view input, const QueryAnswer& query, const AnswerBook& book) {
    if (query.kind == QueryKind::None) {
        return {};
    }
    const bool ascii = std::all_of(input.begin(), input.end(), [](char byte) { return (byte & 0x80) == 0; });
    if (query.kind == QueryKind::Number || query.kind == QueryKind::Prefix) {
        RowAnswer row = AnswerRow(input, book);
        // A text in Chinese that is neither a number nor a place the data
        // name was most likely meant as a place.
        if (ascii || row.status != Status::Invalid || row.error != RowError::NoProvince) {
            return ForPeople(row);
        }
    }
    if (query.prefixes.size() == 1) {
        const CurrentArea& area = *query.prefixes.front();
        return ForPeople(AnswerRow(Utf8(std::u16string{area.abbreviation, area.letter}), book));
    }
    PeopleAnswer people;
    std::string searched(input);
    if (query.kind == QueryKind::Province && !query.prefixes.empty()) {
        const char16_t abbreviation = query.prefixes.front()->abbreviation;
        searched = Utf8(std::u16string_view(&abbreviation, 1)) + " · " + Utf8(book.Index().ProvinceOf(abbreviation));
    }
    if (query.prefixes.empty()) {
        people.headline = "没有找到“" + searched + "”";
        people.sentences.emplace_back(
            "可以输入车牌号码（粤B12345）、号牌前缀（粤B）、省份简称（粤）、地名（沧州、襄阳）或区划代码（420600）。");
    } else {
        people.headline = searched + "：" + std::to_string(query.prefixes.size()) + " 个号牌前缀";
    }
    return people;
}

}  // namespace varnolix
