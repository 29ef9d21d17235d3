#include "lookup/plate_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "lookup/ascii.h"

namespace varnolix {
namespace {

constexpr bool IsSeparator(char16_t unit) noexcept {
    switch (unit) {
        // spaces
        case u' ':
        case u'\t':
        case u'\u3000':
        case u'\u00A0':
        // dots and bullets; U+22C5 is how typeset pages show a middle dot
        case u'\u00B7':
        case u'\u2022':
        case u'\u30FB':
        case u'\u2027':
        case u'\uFF65':
        case u'\u2219':
        case u'\u22C5':
        case u'\u2024':
        case u'\uFE52':
        case u'\u2E31':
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
        // invisible characters that text copied from web pages carries: zero
        // width space, word joiner, and U+FEFF within a text (where it is no
        // byte order mark)
        case u'\u200B':
        case u'\u2060':
        case u'\uFEFF':
            return true;
        default:
            return false;
    }
}

// A unit as the grammar reads it: full-width Latin letters and digits, as
// Chinese input methods type them, as their ASCII forms, and letters folded
// to capitals.
constexpr char16_t Read(char16_t unit) noexcept {
    const bool fullWidth =
        (unit >= u'０' && unit <= u'９') || (unit >= u'Ａ' && unit <= u'Ｚ') || (unit >= u'ａ' && unit <= u'ｚ');
    return AsciiUpper(fullWidth ? static_cast<char16_t>(unit - (u'Ａ' - u'A')) : unit);
}

using detail::AsciiUnits;
using detail::Kept;
using detail::Reading;
using detail::ReadUnit;
using detail::SeparatorMark;
using detail::UnitClass;

constexpr bool IsDigit(char16_t unit) noexcept {
    return unit >= u'0' && unit <= u'9';
}

// Letters and digits of a plate's serial: I and O are never issued.
constexpr bool IsSerialUnit(char16_t unit) noexcept {
    return IsDigit(unit) || (unit >= u'A' && unit <= u'Z' && unit != u'I' && unit != u'O');
}

constexpr bool IsLetter(char16_t unit) noexcept {
    return unit >= u'A' && unit <= u'Z';
}

// The classes of a unit as read.
constexpr UnitClass ClassesOf(char16_t read) noexcept {
    unsigned classes = 0;
    if (IsDigit(read)) {
        classes |= UnitClass::Digit;
    }
    if (IsSerialUnit(read)) {
        classes |= UnitClass::Serial;
    }
    if (IsLetter(read)) {
        classes |= UnitClass::Letter;
    }
    return static_cast<UnitClass>(classes);
}

// What the rules above make of a unit: the unit as read with its classes.
constexpr ReadUnit ReadWithClasses(char16_t unit) noexcept {
    if (IsSeparator(unit)) {
        return {SeparatorMark, {}};
    }
    const char16_t read = Read(unit);
    return {read, ClassesOf(read)};
}

// What the rules make of each ASCII unit, by byte of UTF-8 text, looked up
// as numbers are read.
constexpr std::array<ReadUnit, 0x100> ByteReadRule = [] {
    std::array<ReadUnit, 0x100> read{};
    for (char16_t unit = 0; unit < AsciiUnits; ++unit) {
        read[unit] = ReadWithClasses(unit);
    }
    return read;
}();

// The ideographs are read as they are, without a table: checked here in two
// parts, each within what a compiler evaluates at once.
static_assert(
    [] {
        for (char16_t unit = detail::FirstIdeograph; unit <= detail::LastIdeograph; ++unit) {
            if (IsSeparator(unit) || Read(unit) != unit) {
                return false;
            }
        }
        return true;
    }(),
    "a CJK ideograph the rules read as another unit, or skip, must not be read as it is");
static_assert(
    [] {
        for (char16_t unit = detail::FirstIdeograph; unit <= detail::LastIdeograph; ++unit) {
            if (ClassesOf(unit) != UnitClass{}) {
                return false;
            }
        }
        return true;
    }(),
    "a CJK ideograph the rules give a class must not be read without one");

static_assert(
    [] {
        for (char16_t unit = 0; unit < AsciiUnits; ++unit) {
            const bool alphanumeric = IsDigit(unit) || IsLetter(unit) || (unit >= u'a' && unit <= u'z');
            if ((ByteReadRule[unit].classes != UnitClass{}) != alphanumeric) {
                return false;
            }
        }
        return true;
    }(),
    "the ASCII units with classes, which are read straight from UTF-8 bytes, must be its letters and digits");

// The traditional forms of the province abbreviations that the Unihan
// database names (data/open/unihan-abbreviations.txt), each with its
// abbreviation.
struct TraditionalForm {
    char16_t traditional;
    char16_t abbreviation;
};

constexpr TraditionalForm TraditionalForms[] = {
#include "lookup/traditional_abbreviations.inc"
};

static_assert(
    [] {
        for (const TraditionalForm form : TraditionalForms) {
            if (form.traditional < detail::FirstIdeograph || form.traditional > detail::LastIdeograph ||
                AbbreviationIndex(form.traditional) != NoAbbreviation ||
                AbbreviationIndex(form.abbreviation) == NoAbbreviation) {
                return false;
            }
        }
        return true;
    }(),
    "a traditional form must be an ideograph read as it is and no abbreviation, and stand for one");

// Returns the abbreviation whose traditional form `unit` is (粤 for 粵);
// `unit` itself when it is none. Looked at only where `unit` begins no
// prefix, so the commonest numbers never ask.
constexpr char16_t Simplified(char16_t unit) noexcept {
    for (const TraditionalForm form : TraditionalForms) {
        if (form.traditional == unit) {
            return form.abbreviation;
        }
    }
    return unit;
}

// The views of a number's units as read, each with its classes, that the
// shapes below look at: ReadUnits, kept in a Reading; AsciiRun, read
// straight from ASCII letters and digits; and IdeographThenAscii, a number
// that is an ideograph and ASCII letters and digits, read from its bytes.
// Each has size(), [i], From(at) (the units from `at` on, at most size())
// and All(unitClass, at, count): whether the `count` units from `at` (1 to
// 8 of them, all within) are all of class `unitClass`.

class ReadUnits {
public:
    ReadUnits(const char16_t* units, const UnitClass* classes, std::size_t size) noexcept
        : units_(units), classes_(classes), size_(size) {}
    // The first `size` units of `units`.
    ReadUnits(const ReadUnits& units, std::size_t size) noexcept
        : units_(units.units_), classes_(units.classes_), size_(size) {}

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    char16_t operator[](std::size_t i) const noexcept { return units_[i]; }
    [[nodiscard]] ReadUnits From(std::size_t at) const noexcept { return {units_ + at, classes_ + at, size_ - at}; }
    // Tested together, from the Reading's classes, which have room for
    // eight from any unit.
    [[nodiscard]] bool All(UnitClass unitClass, std::size_t at, std::size_t count) const noexcept {
        std::uint64_t classes = 0;
        std::memcpy(&classes, classes_ + at, sizeof classes);
        constexpr std::uint64_t EachByte = 0x0101010101010101U;
        const std::uint64_t bits = 8 * (sizeof classes - count);
        const std::uint64_t want = std::endian::native == std::endian::little ? (EachByte * unitClass) >> bits
                                                                              : (EachByte * unitClass) << bits;
        return (classes & want) == want;
    }

private:
    const char16_t* units_;
    const UnitClass* classes_;
    std::size_t size_;
};

class AsciiRun {
public:
    // `all`, where known: the classes every byte has, or 0.
    explicit AsciiRun(std::string_view bytes, unsigned all = 0) noexcept : bytes_(bytes), all_(all) {}

    [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
    char16_t operator[](std::size_t i) const noexcept { return detail::ByteUnits[Byte(i)]; }
    [[nodiscard]] AsciiRun From(std::size_t at) const noexcept {
        return AsciiRun(std::string_view(bytes_.data() + at, bytes_.size() - at));
    }
    [[nodiscard]] bool All(UnitClass unitClass, std::size_t at, std::size_t count) const noexcept {
        if ((all_ & unitClass) == unitClass && at == 0 && count == size()) {
            return true;
        }
        unsigned classes = unitClass;
        for (std::size_t i = at; i < at + count; ++i) {
            classes &= detail::ByteClasses[Byte(i)];
        }
        return classes == unitClass;
    }

private:
    [[nodiscard]] unsigned char Byte(std::size_t i) const noexcept { return static_cast<unsigned char>(bytes_[i]); }

    std::string_view bytes_;
    unsigned all_;
};

class IdeographThenAscii {
public:
    // `serialClasses`: those every unit after the first two has, or 0.
    IdeographThenAscii(char16_t ideograph, std::string_view rest, unsigned serialClasses) noexcept
        : ideograph_(ideograph), rest_(rest), serialClasses_(serialClasses) {}

    [[nodiscard]] std::size_t size() const noexcept { return 1 + rest_.size(); }
    char16_t operator[](std::size_t i) const noexcept {
        return i == 0 ? ideograph_ : detail::ByteUnits[static_cast<unsigned char>(rest_[i - 1])];
    }
    // `at` is 1 or more: the letters and digits alone.
    [[nodiscard]] AsciiRun From(std::size_t at) const noexcept {
        return at == 2 ? AsciiRun(std::string_view(rest_.data() + 1, rest_.size() - 1), serialClasses_)
                       : AsciiRun(std::string_view(rest_.data() + at - 1, rest_.size() - (at - 1)));
    }
    [[nodiscard]] bool All(UnitClass unitClass, std::size_t at, std::size_t count) const noexcept {
        return at > 0 && AsciiRun(rest_).All(unitClass, at - 1, count);  // an ideograph has no class
    }

private:
    char16_t ideograph_;
    std::string_view rest_;
    unsigned serialClasses_;
};

// Whether the units of `units` begin with `text`.
template <typename Units>
bool StartsWith(const Units& units, std::u16string_view text) noexcept {
    if (units.size() < text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (units[i] != text[i]) {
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

// The power group a small new-energy plate's first serial letter shows.
constexpr PowerGroup SmallPlatePower(char16_t unit) noexcept {
    switch (unit) {
        case u'D':
        case u'A':
        case u'B':
        case u'C':
        case u'E':
            return PowerGroup::BatteryElectric;
        case u'F':
        case u'G':
        case u'H':
        case u'J':
        case u'K':
            return PowerGroup::Other;
        default:
            return PowerGroup::None;
    }
}

// The power group a large new-energy plate's last serial letter shows.
constexpr PowerGroup LargePlatePower(char16_t unit) noexcept {
    return unit == u'D' ? PowerGroup::BatteryElectric : unit == u'F' ? PowerGroup::Other : PowerGroup::None;
}

// The kind that a serial of this shape shows, None when it is no plate's;
// sets `power` for a new-energy plate.
template <typename Units>
PlateKind KindOf(const Units& serial, std::u16string_view prefix, PowerGroup& power) noexcept {
    using enum UnitClass;
    if (serial.size() == 6 && serial[4] == u'应' && serial[5] == u'急') {
        return serial.All(Serial, 0, 4) ? PlateKind::Emergency : PlateKind::None;
    }
    if (serial.size() == 5) {
        if (serial.All(Serial, 0, 5)) {
            return PlateKind::Regular;
        }
        return serial.All(Serial, 0, 4) ? SuffixKind(serial[4], prefix) : PlateKind::None;
    }
    if (serial.size() == 6) {
        power = PowerGroup::None;
        if (serial.All(Serial, 1, 1) && serial.All(Digit, 2, 4)) {
            power = SmallPlatePower(serial[0]);
        } else if (serial.All(Digit, 0, 5)) {
            power = LargePlatePower(serial[5]);
        }
        return power != PowerGroup::None ? PlateKind::NewEnergy : PlateKind::None;
    }
    return PlateKind::None;
}

// The kind of a number that does not begin with a province's prefix: the
// plates of the embassies, the armed police, civil aviation and the army.
// Sets `province` to the abbreviation an armed-police number names.
template <typename Units>
PlateKind OtherIssuerKind(const Units& units, char16_t& province) noexcept {
    using enum UnitClass;
    if (units.size() == 7 &&
        ((units[0] == u'使' && units.All(Digit, 1, 6)) || (units[6] == u'使' && units.All(Digit, 0, 6)))) {
        return PlateKind::Embassy;
    }
    if (StartsWith(units, u"WJ")) {
        auto rest = units.From(2);
        if (rest.size() > 0 && AbbreviationIndex(Simplified(rest[0])) != NoAbbreviation) {
            province = Simplified(rest[0]);
            rest = rest.From(1);
        }
        if (rest.size() == 5 && rest.All(Digit, 0, 4) && rest.All(Serial, 4, 1)) {
            return PlateKind::ArmedPolice;
        }
        province = 0;
        return PlateKind::None;
    }
    if (units.size() == 7 && StartsWith(units, u"民航") && units.All(Serial, 2, 5)) {
        return PlateKind::Aviation;
    }
    if (units.size() == 7 && units.All(Letter, 0, 2) && units.All(Digit, 2, 5)) {
        return PlateKind::Military;
    }
    return PlateKind::None;
}

// The answer for a number of `count` significant units that begins with
// the prefix `prefix` of the abbreviation `province`.
template <typename Units>
[[gnu::always_inline]] inline ParsedPlate WithPrefix(const Units& units, std::size_t count, const PrefixEntry* prefix,
                                                     char16_t province) noexcept {
    ParsedPlate parsed;
    parsed.province = province;
    parsed.prefix = prefix;
    if (count == 2) {
        parsed.validShape = true;
    } else if (count <= Kept) {
        parsed.kind = KindOf(units.From(2), prefix->prefix, parsed.power);
        parsed.validShape = parsed.kind != PlateKind::None;
    }
    return parsed;
}

// ParseUnits for a number that does not begin with a prefix of `index` as
// written: a traditional form's prefix, an abbreviation without a letter,
// another issuer's plate, or none. Kept out of line, so that the common
// path stays small enough to be inlined where it is called.
template <typename Units>
[[gnu::noinline]] ParsedPlate ParseUnitsWithoutPrefix(const Units& units, std::size_t count,
                                                      const PrefixIndex& index) noexcept {
    ParsedPlate parsed;
    if (count == 0) {
        parsed.error = PlateError::Empty;
        return parsed;
    }
    const char16_t abbreviation = Simplified(units[0]);
    if (abbreviation != units[0] && count >= 2) {
        if (const PrefixEntry* const prefix = index.Find(abbreviation, units[1]); prefix != nullptr) {
            return WithPrefix(units, count, prefix, abbreviation);
        }
    }
    if (AbbreviationIndex(abbreviation) != NoAbbreviation) {
        parsed.province = abbreviation;
        parsed.error = PlateError::NoLetter;
        return parsed;
    }
    if (count <= Kept) {
        parsed.kind = OtherIssuerKind(units, parsed.province);
    }
    parsed.validShape = parsed.kind != PlateKind::None;
    if (!parsed.validShape) {
        parsed.error = PlateError::NoProvince;
    }
    return parsed;
}

// The answer for a number of `count` significant units, of which `units`
// holds the first Kept or fewer.
template <typename Units>
ParsedPlate ParseUnits(const Units& units, std::size_t count, const PrefixIndex& index) noexcept {
    // The commonest first: a province's prefix.
    if (const PrefixEntry* const prefix = count >= 2 ? index.Find(units[0], units[1]) : nullptr; prefix != nullptr) {
        return WithPrefix(units, count, prefix, units[0]);
    }
    return ParseUnitsWithoutPrefix(units, count, index);
}

// The words and codes written for a plate's colour after its number, from
// data/open/plate-colours.csv.
struct ColourForm {
    std::u16string_view form;
    PlateColour colour;
};

constexpr ColourForm ColourFormsAsListed[] = {
#include "lookup/plate_colour_forms.inc"
};

// The same, the longest first, so that 黄绿 is read before 绿.
constexpr auto ColourForms = [] {
    std::array<ColourForm, std::size(ColourFormsAsListed)> forms{};
    std::size_t count = 0;
    for (std::size_t length = 8; length > 0; --length) {
        for (const ColourForm form : ColourFormsAsListed) {
            if (form.form.size() == length) {
                forms[count++] = form;
            }
        }
    }
    return count == forms.size() ? forms : decltype(forms){};
}();

// Units of the longest plate numbers: WJ粤1006X, 粤BD12345, 粤B1234应急.
constexpr std::size_t LongestNumber = 8;

// What a colour in parentheses is written in: ASCII or full-width.
constexpr std::pair<char16_t, char16_t> ColourParentheses[] = {{u'(', u')'}, {u'（', u'）'}};

static_assert(
    [] {
        for (const ColourForm form : ColourForms) {
            if (form.form.empty() || form.colour == PlateColour::None || LongestNumber + form.form.size() + 2 > Kept) {
                return false;
            }
            // Each unit of a form is one the grammar keeps as it is.
            for (const char16_t unit : form.form) {
                if (ReadWithClasses(unit).unit != unit) {
                    return false;
                }
            }
        }
        for (const auto& [open, close] : ColourParentheses) {
            if (ReadWithClasses(open).unit != open || ReadWithClasses(close).unit != close) {
                return false;
            }
        }
        return true;
    }(),
    "a colour's words must be read as they are, and the longest plate number with the longest of them in "
    "parentheses kept whole");

// Whether `units` ends in `tail`.
bool EndsWith(const ReadUnits& units, std::u16string_view tail) noexcept {
    if (units.size() < tail.size()) {
        return false;
    }
    const std::size_t from = units.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (units[from + i] != tail[i]) {
            return false;
        }
    }
    return true;
}

// Reads a colour written after a plate number at the end of `units`, all the
// number's units: a word, bare or in parentheses, or a code. Where the units
// before it are a plate number (not a bare prefix), sets `parsed` to their
// reading with the colour; leaves `parsed` otherwise.
void ReadColour(const ReadUnits& units, const PrefixIndex& index, ParsedPlate& parsed) noexcept {
    for (const ColourForm form : ColourForms) {
        std::size_t length = 0;
        if (EndsWith(units, form.form)) {
            length = form.form.size();
        } else if (form.form.front() >= detail::FirstIdeograph) {  // a word, not a code
            for (const auto& [open, close] : ColourParentheses) {
                const std::size_t size = units.size();
                if (size >= form.form.size() + 2 && units[size - 1] == close &&
                    units[size - form.form.size() - 2] == open && EndsWith(ReadUnits(units, size - 1), form.form)) {
                    length = form.form.size() + 2;
                }
            }
        }
        if (length == 0 || length >= units.size()) {
            continue;
        }
        ParsedPlate number = ParseUnits(ReadUnits(units, units.size() - length), units.size() - length, index);
        if (number.validShape && number.kind != PlateKind::None) {
            number.colour = form.colour;
            parsed = number;
            return;
        }
    }
}

// What a plate's shape asks of one of its units, for MayBeginPlate: the
// same tests as KindOf and OtherIssuerKind make, one unit at a time.
enum class Asks : std::uint8_t {
    Abbreviation,  // a province abbreviation, or its traditional form
    PrefixLetter,  // a letter the abbreviation before it has a prefix with
    Serial,
    Digit,
    Letter,
    SmallPower,  // a small new-energy plate's first serial letter
    LargePower,  // a large one's last
    Suffix,      // a unit that SuffixKind reads after the prefix before it
    Unit,        // the unit given
};

struct Ask {
    Asks asks;
    char16_t unit = 0;
};

// The shapes of every plate number ParseUnits reads, unit by unit: a
// province's prefix and its serials (KindOf), then the other issuers'
// (OtherIssuerKind).
struct Shape {
    std::array<Ask, LongestNumber> units;
    std::size_t size = 0;
};

constexpr Ask A{Asks::Abbreviation};
constexpr Ask P{Asks::PrefixLetter};
constexpr Ask S{Asks::Serial};
constexpr Ask D{Asks::Digit};
constexpr Ask L{Asks::Letter};

constexpr Shape Shapes[] = {
    {{{A, P, S, S, S, S, S}}, 7},                                         // regular
    {{{A, P, S, S, S, S, {Asks::Suffix}}}, 7},                            // 挂 学 警 港 澳 领 试
    {{{A, P, S, S, S, S, {Asks::Unit, u'应'}, {Asks::Unit, u'急'}}}, 8},  // emergency
    {{{A, P, {Asks::SmallPower}, S, D, D, D, D}}, 8},                     // new energy, small
    {{{A, P, D, D, D, D, D, {Asks::LargePower}}}, 8},                     // new energy, large
    {{{{Asks::Unit, u'使'}, D, D, D, D, D, D}}, 7},                       // embassy, either way round
    {{{D, D, D, D, D, D, {Asks::Unit, u'使'}}}, 7},
    {{{{Asks::Unit, u'W'}, {Asks::Unit, u'J'}, A, D, D, D, D, S}}, 8},  // armed police, a province's
    {{{{Asks::Unit, u'W'}, {Asks::Unit, u'J'}, D, D, D, D, S}}, 7},     // and the force's own
    {{{{Asks::Unit, u'民'}, {Asks::Unit, u'航'}, S, S, S, S, S}}, 7},   // civil aviation
    {{{L, L, D, D, D, D, D}}, 7},                                       // military
};

// Whether the unit at `at` in `units`, which hold all before it, is what
// `ask` asks.
bool Answers(Ask ask, const std::u16string& units, std::size_t at, const PrefixIndex& index) noexcept {
    const char16_t read = units[at];
    switch (ask.asks) {
        case Asks::Abbreviation:
            return AbbreviationIndex(Simplified(read)) != NoAbbreviation;
        case Asks::PrefixLetter:
            return at >= 1 && index.Find(Simplified(units[at - 1]), read) != nullptr;
        case Asks::Serial:
            return IsSerialUnit(read);
        case Asks::Digit:
            return IsDigit(read);
        case Asks::Letter:
            return IsLetter(read);
        case Asks::SmallPower:
            return SmallPlatePower(read) != PowerGroup::None;
        case Asks::LargePower:
            return LargePlatePower(read) != PowerGroup::None;
        case Asks::Suffix: {
            // after the prefix, which is the number's first two units
            const PrefixEntry* const entry = at >= 2 ? index.Find(Simplified(units[0]), units[1]) : nullptr;
            return entry != nullptr && SuffixKind(read, entry->prefix) != PlateKind::None;
        }
        case Asks::Unit:
            return read == ask.unit;
    }
    return false;
}

// The plate keyboard's keys: the abbreviations, one key each, then those of
// other issuers; the serials' letters and digits; the suffixes.
constexpr auto HeadKeys = [] {
    std::array<std::u16string_view, Abbreviations.size() + 3> keys{};
    for (std::size_t i = 0; i < Abbreviations.size(); ++i) {
        keys[i] = std::u16string_view(&Abbreviations[i], 1);
    }
    keys[Abbreviations.size()] = u"使";
    keys[Abbreviations.size() + 1] = u"WJ";
    keys[Abbreviations.size() + 2] = u"民航";
    return keys;
}();
constexpr std::u16string_view SerialUnits = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr auto SerialKeys = [] {
    std::array<std::u16string_view, SerialUnits.size()> keys{};
    for (std::size_t i = 0; i < SerialUnits.size(); ++i) {
        keys[i] = SerialUnits.substr(i, 1);
    }
    return keys;
}();
constexpr std::array<std::u16string_view, 8> SuffixKeys = {u"挂", u"学", u"警", u"港", u"澳", u"领", u"试", u"应急"};

}  // namespace

bool MayBeginPlate(std::u16string_view text, const PrefixIndex& index) {
    std::u16string units;
    for (const char16_t unit : text) {
        const ReadUnit read = ReadWithClasses(unit);
        if (read.unit != SeparatorMark) {
            if (units.size() == LongestNumber) {
                return false;
            }
            units += read.unit;
        }
    }
    return std::any_of(std::begin(Shapes), std::end(Shapes), [&](const Shape& shape) {
        if (units.size() > shape.size) {
            return false;
        }
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (!Answers(shape.units[i], units, i, index)) {
                return false;
            }
        }
        return true;
    });
}

PlateKeys PlateKeyboard() noexcept {
    return {HeadKeys, SerialKeys, SuffixKeys};
}

std::vector<std::u16string_view> KeysThatMayFollow(std::u16string_view text, const PrefixIndex& index) {
    std::vector<std::u16string_view> keys;
    if (!MayBeginPlate(text, index)) {
        return keys;
    }
    std::u16string next(text);
    const PlateKeys keyboard = PlateKeyboard();
    for (const std::span<const std::u16string_view> group : {keyboard.heads, keyboard.serials, keyboard.suffixes}) {
        for (const std::u16string_view key : group) {
            next.resize(text.size());
            next += key;
            if (MayBeginPlate(next, index)) {
                keys.push_back(key);
            }
        }
    }
    return keys;
}

namespace detail {

const std::array<char16_t, 0x100> ByteUnits = [] {
    std::array<char16_t, 0x100> units{};
    for (std::size_t byte = 0; byte < units.size(); ++byte) {
        units[byte] = ByteReadRule[byte].unit;
    }
    return units;
}();
const std::array<UnitClass, 0x100> ByteClasses = [] {
    std::array<UnitClass, 0x100> classes{};
    for (std::size_t byte = 0; byte < classes.size(); ++byte) {
        classes[byte] = ByteReadRule[byte].classes;
    }
    return classes;
}();

ReadUnit ReadOther(char16_t unit) noexcept {
    return ReadWithClasses(unit);
}

ParsedPlate ParseRead(const Reading& reading, const PrefixIndex& index) noexcept {
    const std::size_t count = reading.count;
    const ReadUnits units(reading.units.data(), reading.classes.data(), count < Kept ? count : Kept);
    ParsedPlate parsed = ParseUnits(units, count, index);
    if (!parsed.validShape && count <= Kept) {
        ReadColour(units, index, parsed);
    }
    return parsed;
}

bool ParseIdeographThenAscii(char16_t ideograph, std::string_view rest, const PrefixIndex& index,
                             ParsedPlate& parsed) noexcept {
    // Every byte a letter or digit; on the way, the classes the whole serial
    // (all after the letter) has, for its shape.
    unsigned serialClasses = ~0U;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const UnitClass classes = ByteClasses[static_cast<unsigned char>(rest[i])];
        if (classes == UnitClass{}) {
            return false;
        }
        serialClasses &= i > 0 ? static_cast<unsigned>(classes) : ~0U;
    }
    parsed =
        ParseUnits(IdeographThenAscii(ideograph, rest, rest.size() > 1 ? serialClasses : 0), 1 + rest.size(), index);
    return true;
}

}  // namespace detail

ParsedPlate ParsePlateNumber(std::u16string_view text, const PrefixIndex& index) noexcept {
    struct Units {
        std::u16string_view text;
        std::size_t pos = 0;
        bool Next(char16_t& unit) noexcept {
            if (pos == text.size()) {
                return false;
            }
            unit = text[pos++];
            return true;
        }
    } units{text};
    return ParsePlateUnits(units, index);
}

}  // namespace varnolix
