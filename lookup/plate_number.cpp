#include "lookup/plate_number.h"

#include <array>

namespace varnolix {
namespace {

bool IsSeparator(char16_t unit) noexcept {
    switch (unit) {
        // spaces
        case u' ':
        case u'\t':
        case u'\u3000':
        case u'\u00A0':
        // dots and bullets
        case u'\u00B7':
        case u'\u2022':
        case u'\u30FB':
        case u'\u2027':
        case u'\uFF65':
        case u'\u2219':
        case u'.':
        case u'\u3002':
        case u'\uFF0E':
        // hyphens and dashes
        case u'-':
        case u'\u2010':
        case u'\u2011':
        case u'\u2012':
        case u'\u2013':
        case u'\u2014':
        case u'\u2212':
        case u'\uFF0D':
            return true;
        default:
            return false;
    }
}

constexpr char16_t Fold(char16_t unit) noexcept {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

bool IsDigit(char16_t unit) noexcept {
    return unit >= u'0' && unit <= u'9';
}

// Letters and digits of a plate's serial: I and O are never issued.
bool IsSerialUnit(char16_t unit) noexcept {
    return IsDigit(unit) || (unit >= u'A' && unit <= u'Z' && unit != u'I' && unit != u'O');
}

bool AllSerial(std::u16string_view units) noexcept {
    for (const char16_t unit : units) {
        if (!IsSerialUnit(unit)) {
            return false;
        }
    }
    return true;
}

bool AllDigits(std::u16string_view units) noexcept {
    for (const char16_t unit : units) {
        if (!IsDigit(unit)) {
            return false;
        }
    }
    return true;
}

PlateKind SuffixKind(char16_t unit, std::u16string_view prefix) noexcept {
    switch (unit) {
        case u'挂':
            return PlateKind::Trailer;
        case u'学':
            return PlateKind::Coach;
        case u'警':
            return PlateKind::Police;
        case u'领':
            return PlateKind::Consulate;
        case u'试':
            return PlateKind::Test;
        case u'港':
            return prefix == u"粤Z" ? PlateKind::HongKong : PlateKind::None;
        case u'澳':
            return prefix == u"粤Z" ? PlateKind::Macao : PlateKind::None;
        default:
            return PlateKind::None;
    }
}

// The kind that a serial of this shape shows; None when it is no plate's.
PlateKind KindOf(std::u16string_view serial, std::u16string_view prefix) noexcept {
    if (serial.size() == 6 && serial.substr(4) == u"应急") {
        return AllSerial(serial.substr(0, 4)) ? PlateKind::Emergency : PlateKind::None;
    }
    if (serial.size() == 5) {
        if (AllSerial(serial)) {
            return PlateKind::Regular;
        }
        return AllSerial(serial.substr(0, 4)) ? SuffixKind(serial[4], prefix) : PlateKind::None;
    }
    if (serial.size() == 6) {
        const bool small =
            (serial[0] == u'D' || serial[0] == u'F') && IsSerialUnit(serial[1]) && AllDigits(serial.substr(2));
        const bool large = AllDigits(serial.substr(0, 5)) && (serial[5] == u'D' || serial[5] == u'F');
        return (small || large) ? PlateKind::NewEnergy : PlateKind::None;
    }
    return PlateKind::None;
}

bool IsLetter(char16_t unit) noexcept {
    return unit >= u'A' && unit <= u'Z';
}

// The kind of a number that does not begin with a province's prefix: the
// plates of the embassies, the armed police, civil aviation and the army.
// Sets `province` to the abbreviation an armed-police number names.
PlateKind OtherIssuerKind(std::u16string_view units, const PrefixIndex& index, char16_t& province) noexcept {
    if (units.size() == 7 && ((units.front() == u'使' && AllDigits(units.substr(1))) ||
                              (units.back() == u'使' && AllDigits(units.substr(0, 6))))) {
        return PlateKind::Embassy;
    }
    if (units.starts_with(u"WJ")) {
        std::u16string_view rest = units.substr(2);
        if (!rest.empty() && index.IsAbbreviation(rest.front())) {
            province = rest.front();
            rest.remove_prefix(1);
        }
        if (rest.size() == 5 && AllDigits(rest.substr(0, 4)) && IsSerialUnit(rest[4])) {
            return PlateKind::ArmedPolice;
        }
        province = 0;
        return PlateKind::None;
    }
    if (units.size() == 7 && units.starts_with(u"民航") && AllSerial(units.substr(2))) {
        return PlateKind::Aviation;
    }
    if (units.size() == 7 && IsLetter(units[0]) && IsLetter(units[1]) && AllDigits(units.substr(2))) {
        return PlateKind::Military;
    }
    return PlateKind::None;
}

}  // namespace

std::string_view KindName(PlateKind kind) noexcept {
    switch (kind) {
        case PlateKind::Regular:
            return "regular";
        case PlateKind::NewEnergy:
            return "new-energy";
        case PlateKind::Trailer:
            return "trailer";
        case PlateKind::Coach:
            return "coach";
        case PlateKind::Police:
            return "police";
        case PlateKind::HongKong:
            return "hong-kong";
        case PlateKind::Macao:
            return "macao";
        case PlateKind::Consulate:
            return "consulate";
        case PlateKind::Test:
            return "test";
        case PlateKind::Emergency:
            return "emergency";
        case PlateKind::Embassy:
            return "embassy";
        case PlateKind::ArmedPolice:
            return "armed-police";
        case PlateKind::Aviation:
            return "aviation";
        case PlateKind::Military:
            return "military";
        case PlateKind::None:
            break;
    }
    return {};
}

std::string_view ErrorText(PlateError error) noexcept {
    switch (error) {
        case PlateError::Empty:
            return "empty plate number";
        case PlateError::NoProvince:
            return "does not begin with a province abbreviation";
        case PlateError::NoLetter:
            return "no letter after the province abbreviation";
        case PlateError::None:
            break;
    }
    return {};
}

ParsedPlate ParsePlateNumber(std::u16string_view text, const PrefixIndex& index) noexcept {
    // The significant units, folded; a number longer than any plate's only
    // needs to be known as too long.
    constexpr std::size_t Kept = 10;
    std::array<char16_t, Kept> units{};
    std::size_t count = 0;
    for (const char16_t unit : text) {
        if (IsSeparator(unit)) {
            continue;
        }
        if (count < Kept) {
            units[count] = Fold(unit);
        }
        ++count;
    }
    ParsedPlate parsed;
    if (count == 0) {
        parsed.error = PlateError::Empty;
        return parsed;
    }
    if (!index.IsAbbreviation(units[0])) {
        if (count <= Kept) {
            parsed.kind = OtherIssuerKind(std::u16string_view(units.data(), count), index, parsed.province);
        }
        parsed.validShape = parsed.kind != PlateKind::None;
        if (!parsed.validShape) {
            parsed.error = PlateError::NoProvince;
        }
        return parsed;
    }
    parsed.province = units[0];
    parsed.prefix = count >= 2 ? index.Find(units[0], units[1]) : nullptr;
    if (parsed.prefix == nullptr) {
        parsed.error = PlateError::NoLetter;
        return parsed;
    }
    if (count == 2) {
        parsed.validShape = true;
    } else if (count <= Kept) {
        parsed.kind = KindOf(std::u16string_view(units.data() + 2, count - 2), parsed.prefix->prefix);
        parsed.validShape = parsed.kind != PlateKind::None;
    }
    return parsed;
}

}  // namespace varnolix
