#include "tests/generated_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "answer/utf8.h"
#include "lookup/plate_number.h"
#include "lookup/plate_table.h"
#include "lookup/prefix_index.h"

namespace varnolix {
namespace {

// Serials of every length a number is read to and beyond, each made of
// digits with one or two places taken by a unit from a set that reaches
// every rule of the grammar: the letters that begin or end a new-energy
// serial and those that do not, the letters never issued, the Chinese
// suffixes, separators, lower case and full-width forms, and units each form
// of a row shows its own way.
std::vector<std::string> GeneratedSerials() {
    const std::vector<std::string_view> units = {"0",  "5",  "A",  "D",  "F",  "I",  "K",  "O",  "Z",
                                                 "d",  "k",  "Ｄ", "１", "ｋ", "挂", "学", "警", "港",
                                                 "应", "急", " ",  "·",  "⋅",  "-",  "\t", "\""};
    const std::string digits = "1234567890";
    std::vector<std::string> serials;
    for (std::size_t length = 0; length <= 9; ++length) {
        // Which units a serial is made of, place by place.
        std::vector<std::string_view> base;
        for (std::size_t i = 0; i < length; ++i) {
            base.push_back(std::string_view(digits).substr(i, 1));
        }
        const auto add = [&](const std::vector<std::string_view>& parts) {
            std::string serial;
            for (const std::string_view part : parts) {
                serial += part;
            }
            serials.push_back(serial);
        };
        add(base);
        // The first two and the last two places decide the shapes.
        std::vector<std::size_t> places;
        for (const std::size_t place : {std::size_t{0}, std::size_t{1}, length - 2, length - 1}) {
            if (place < length && std::find(places.begin(), places.end(), place) == places.end()) {
                places.push_back(place);
            }
        }
        for (const std::size_t place : places) {
            for (const std::string_view unit : units) {
                std::vector<std::string_view> parts = base;
                parts[place] = unit;
                add(parts);
            }
        }
        if (length >= 2) {
            for (const std::string_view first : {"A", "D", "F", "K", "L", "I", "d", "Ｄ"}) {
                for (const std::string_view second : {"A", "D", "O", "1", "k", "１", "·"}) {
                    std::vector<std::string_view> parts = base;
                    parts[0] = first;
                    parts[1] = second;
                    add(parts);
                }
            }
        }
        if (length >= 6) {
            for (const std::string_view last : {"D", "F", "K", "应急"}) {
                std::vector<std::string_view> parts = base;
                parts[length - 1] = last;
                parts[length - 2] = "Ｄ";
                add(parts);
                parts[length - 2] = "5";
                add(parts);
            }
        }
    }
    return serials;
}

// The ideograph the grammar reads as `abbreviation` besides itself, its
// traditional form (粵 for 粤), or 0.
char16_t TraditionalForm(char16_t abbreviation) {
    static const PrefixIndex index;
    for (char16_t unit = u'\u4E00'; unit <= u'\u9FFF'; ++unit) {
        const std::array<char16_t, 2> text = {unit, u'A'};
        if (unit != abbreviation &&
            ParsePlateNumber(std::u16string_view(text.data(), text.size()), index).province == abbreviation) {
            return unit;
        }
    }
    return 0;
}

}  // namespace

std::vector<std::vector<std::string>> RowGroups() {
    const std::vector<std::string> serials = GeneratedSerials();
    std::vector<std::vector<std::string>> groups;
    for (const char16_t abbreviation : Abbreviations) {
        const char16_t traditional = TraditionalForm(abbreviation);
        std::vector<std::string>& rows = groups.emplace_back();
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            std::string prefix = ToUtf8(std::u16string{abbreviation, static_cast<char16_t>(letter)});
            for (const std::string& serial : serials) {
                rows.push_back(prefix + serial);
            }
            std::string lower = prefix;
            lower.back() = static_cast<char>(letter - 'A' + 'a');
            const std::string fullWidth =
                ToUtf8(std::u16string{abbreviation, static_cast<char16_t>(letter - u'A' + u'Ａ')});
            for (const std::string_view serial : {"", "12345", "D12345", "12345F", "1234学"}) {
                rows.push_back(lower + std::string(serial));
                rows.push_back(fullWidth + std::string(serial));
                if (traditional != 0) {
                    rows.push_back(ToUtf8(std::u16string{traditional, static_cast<char16_t>(letter)}) +
                                   std::string(serial));
                }
            }
            for (const std::string_view serial :
                 {"\u200B12345",   "1\u20602345",      "12345\uFEFF", "12345黄",   "12345蓝",
                  "12345（黄色）", "12345(白)",        "12345黑",     "12345绿色", "D12345渐变绿",
                  "12345D黄绿",    "12345D（黄绿色）", "12345_1",     "12345_2",   "12345_3",
                  "12345_4",       "12345_5",          "12345_9",     "12345_0",   "12345_7",
                  "1234学黄",      "D12345_5",         "黄",          "黄12345",   "12345黄黄"}) {
                rows.push_back(prefix + std::string(serial));
            }
        }
    }
    std::vector<std::string>& others = groups.emplace_back();
    for (const std::string& serial : serials) {
        for (const std::string_view head : {"", "X", "北B", "粤", "WJ", "WJ粤", "使", "民航", "ZB", "粤\xFF"}) {
            others.push_back(std::string(head) + serial);
        }
    }
    for (const std::string_view row :
         {"使189001黑", "使189001(黑)", "WJ粵1006X", "WJ粤1006X白", "ZB00221_2", "粵", "粵12345黄", "\u200B\uFEFF"}) {
        others.emplace_back(row);
    }
    return groups;
}

}  // namespace varnolix
