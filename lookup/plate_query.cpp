#include "lookup/plate_query.h"

#include <array>

namespace varnolix {
namespace {

constexpr char16_t FoldUnit(char16_t unit) noexcept {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

// Substring test against a line folded unit by unit as it is read, so a
// query never copies a line. `key` is already folded and not empty.
bool ContainsFolded(std::u16string_view line, std::u16string_view key) noexcept {
    if (key.size() > line.size()) {
        return false;
    }
    const char16_t first = key.front();
    const std::size_t last = line.size() - key.size();
    for (std::size_t start = 0; start <= last; ++start) {
        if (FoldUnit(line[start]) != first) {
            continue;
        }
        std::size_t matched = 1;
        while (matched < key.size() && FoldUnit(line[start + matched]) == key[matched]) {
            ++matched;
        }
        if (matched == key.size()) {
            return true;
        }
    }
    return false;
}

// One left-to-right pass that deletes every occurrence of `part`, resuming
// after each deletion without looking back at what it joined.
std::u16string DeleteAll(std::u16string_view text, std::u16string_view part) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos, part.size()) == part) {
            pos += part.size();
        } else {
            out.push_back(text[pos]);
            ++pos;
        }
    }
    return out;
}

}  // namespace

std::u16string AsciiUpper(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& unit : out) {
        unit = FoldUnit(unit);
    }
    return out;
}

std::u16string NormaliseRegion(std::u16string_view text) {
    static constexpr std::array<std::u16string_view, 5> GenericParts = {
        u"省", u"地区", u"市", u"（", u"）"};
    std::u16string out(text);
    for (const std::u16string_view part : GenericParts) {
        out = DeleteAll(out, part);
    }
    return out;
}

std::vector<std::u16string_view> FindLines(std::u16string_view key, Lines lines) {
    std::vector<std::u16string_view> found;
    if (!key.empty()) {
        for (const std::u16string_view line : lines) {
            if (ContainsFolded(line, key)) {
                found.push_back(line);
            }
        }
    }
    if (found.empty()) {
        found.push_back(NotFoundMessage);
    }
    return found;
}

std::vector<std::u16string_view> QueryByPlate(std::u16string_view province,
                                              std::u16string_view letter,
                                              Lines lines) {
    std::u16string key;
    key.reserve(province.size() + letter.size());
    key.append(province).append(letter);
    return FindLines(AsciiUpper(key), lines);
}

std::vector<std::u16string_view> QueryByRegion(std::u16string_view region, Lines lines) {
    return FindLines(AsciiUpper(NormaliseRegion(region)), lines);
}

}  // namespace varnolix
