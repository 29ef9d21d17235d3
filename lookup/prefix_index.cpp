#include "lookup/prefix_index.h"

#include <algorithm>

#include "lookup/plate_query.h"

namespace varnolix {
namespace {

constexpr char16_t FoldLetter(char16_t unit) noexcept {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

void Finish(PrefixEntry& entry, std::u16string_view province) {
    entry.found = !entry.lines.empty();
    if (!entry.found) {
        entry.lines.push_back(NotFoundMessage);
    }
    entry.province = province;
}

}  // namespace

LineFields SplitLine(std::u16string_view line) noexcept {
    LineFields fields;
    if (line.size() < 2) {
        return fields;
    }
    std::u16string_view rest = line.substr(2);
    if (rest.starts_with(u'\u3000')) {
        rest.remove_prefix(1);
    }
    const std::size_t open = rest.find_first_of(u"（(");
    const std::size_t close = rest.find_first_of(u"）)", open == std::u16string_view::npos ? 0 : open);
    if (open == std::u16string_view::npos || close == std::u16string_view::npos) {
        fields.region = rest;
    } else {
        fields.province = rest.substr(0, open);
        fields.region = rest.substr(close + 1);
    }
    if (fields.region.starts_with(u'\u3000')) {
        fields.region.remove_prefix(1);
    }
    while (fields.region.ends_with(u' ')) {
        fields.region.remove_suffix(1);
    }
    return fields;
}

PrefixIndex::PrefixIndex(Lines lines) {
    std::vector<char16_t> order;
    for (const std::u16string_view line : lines) {
        if (!line.empty() && std::find(order.begin(), order.end(), line.front()) == order.end()) {
            order.push_back(line.front());
            provinces_.push_back(SplitLine(line).province);
        }
    }
    if (order.size() >= 0xFF) {
        order.resize(0xFE);  // far more provinces than there are; the rest are not indexed
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        slots_[order[i]] = static_cast<std::uint8_t>(i + 1);
    }

    entries_.resize(order.size() * Letters);
    for (std::size_t a = 0; a < order.size(); ++a) {
        for (std::size_t l = 0; l < Letters; ++l) {
            PrefixEntry& entry = entries_[a * Letters + l];
            entry.prefix = {order[a], static_cast<char16_t>(u'A' + l)};
            entry.slot = a * Letters + l;
        }
    }
    for (const std::u16string_view line : lines) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const std::size_t a = AbbreviationIndex(line[i]);
            const char16_t letter = FoldLetter(line[i + 1]);
            if (a == std::string::npos || letter < u'A' || letter > u'Z') {
                continue;
            }
            std::vector<std::u16string_view>& filed = entries_[a * Letters + (letter - u'A')].lines;
            if (filed.empty() || filed.back().data() != line.data()) {
                filed.push_back(line);
            }
        }
    }
    for (std::size_t a = 0; a < order.size(); ++a) {
        for (std::size_t l = 0; l < Letters; ++l) {
            Finish(entries_[a * Letters + l], provinces_[a]);
        }
    }
}

bool PrefixIndex::IsAbbreviation(char16_t unit) const noexcept {
    return AbbreviationIndex(unit) != std::string::npos;
}

std::u16string_view PrefixIndex::ProvinceOf(char16_t abbreviation) const noexcept {
    const std::size_t a = AbbreviationIndex(abbreviation);
    return a == std::string::npos ? std::u16string_view() : provinces_[a];
}

}  // namespace varnolix
