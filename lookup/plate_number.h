// Plate numbers as people write them: 粤B12345, 粤b, 粤B·12345, 粤BD12345,
// 粤Ｂ１２３４５, and the plates of issuers outside the provincial table:
// 使189001, WJ粤1006X, 民航B9016, ZB00221. Pure functions: safe from any
// number of threads.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lookup/prefix_index.h"

namespace varnolix {

// What a number says about the vehicle, by the shapes of the national plate
// standard (GA 36-2018) and the rules of the other issuers.
enum class PlateKind : std::uint8_t {
    None,       // a bare prefix, or a number whose shape is not a plate's
    Regular,    // five letters or digits: 粤B12345
    NewEnergy,  // six: 粤BD12345, 粤BA12345, 粤BK12345, 粤B12345D (see PowerGroup)
    Trailer,    // 挂
    Coach,      // 学
    Police,     // 警
    HongKong,   // 港, on 粤Z
    Macao,      // 澳, on 粤Z
    Consulate,  // 领
    Test,       // 试
    Emergency,  // 应急: 粤B1234应急
    // Issued outside the provincial table, so never found in it:
    Embassy,      // 使 and six digits, either way round: 使189001, 189001使
    ArmedPolice,  // WJ, a province's abbreviation or none, five more: WJ粤1006X
    Aviation,     // 民航 and five letters or digits: 民航B9016
    Military,     // a unit's two capital letters and five digits: ZB00221
    Count,        // how many kinds there are; no kind
};

inline constexpr std::size_t PlateKindCount = static_cast<std::size_t>(PlateKind::Count);

// What drives a new-energy vehicle, as its plate shows it: a small plate by
// its serial's first letter (D, A, B, C or E: battery electric; F, G, H, J or
// K: other), a large one by its last (D or F). D and F are the first series
// of each; the other letters are issued where a city's D or F series ran out.
enum class PowerGroup : std::uint8_t {
    None,             // not a new-energy plate
    BatteryElectric,  // 粤BD12345, 粤BA12345, 粤B12345D
    Other,            // plug-in hybrid, range-extended, fuel cell: 粤BF12345, 粤BK12345, 粤B12345F
    Count,            // how many groups there are; no group
};

inline constexpr std::size_t PowerGroupCount = static_cast<std::size_t>(PowerGroup::Count);

// The colour of a plate, as logistics exports write it after the number:
// 粤B12345黄, 粤B12345（黄色）, 粤B12345_2. The colours, the words written
// for them and their codes are those of data/open/plate-colours.csv.
enum class PlateColour : std::uint8_t {
    None,  // no colour written after the number
#include "lookup/plate_colour_names.inc"
    Count,  // how many colours there are; no colour
};

inline constexpr std::size_t PlateColourCount = static_cast<std::size_t>(PlateColour::Count);

enum class PlateError : std::uint8_t {
    None,
    Empty,       // nothing but separators
    NoProvince,  // no province abbreviation first, nor the shape of another issuer's plate
    NoLetter,    // no ASCII letter after the abbreviation
    Count,       // how many there are; no error
};

inline constexpr std::size_t PlateErrorCount = static_cast<std::size_t>(PlateError::Count);

// The codes, texts and labels of kinds, power groups, colours and errors
// are the answer's (answer/codes.h).

struct ParsedPlate {
    PlateError error = PlateError::None;
    // The table's prefix; nullptr for an error and for another issuer's plate.
    const PrefixEntry* prefix = nullptr;
    PlateKind kind = PlateKind::None;
    PowerGroup power = PowerGroup::None;     // of a new-energy plate
    bool validShape = false;                 // a bare prefix counts as valid
    char16_t province = 0;                   // the abbreviation the number names (粤 for 粵 too), or 0
    PlateColour colour = PlateColour::None;  // written after the number
};

// Reads a plate number or prefix as people type it: separators are ignored
// (spaces, ideographic spaces, tabs, middle dots, bullets, dot operators,
// full stops, hyphens and dashes, and their full-width forms, and the
// invisible zero width space, word joiner and U+FEFF), full-width
// Latin letters and digits are read as their ASCII forms, and letters may be
// of either case. A number that begins with a
// province abbreviation of `index` (or its traditional form: 粵 for 粤) and an
// ASCII letter gets that prefix's entry, and what follows decides the kind
// (PlateKind::None with validShape false when it is no plate's shape). A
// number of another issuer (embassy, armed police, civil aviation, military)
// gets its kind and no prefix. A plate number may be followed by its colour,
// a word (黄, 黄色, 黄绿 ...) bare or in parentheses, or `_` and its code
// (_2): the plate is read as without it, with the colour; a colour after no
// number (粤B黄) or within one is none, and the text is read as it stands.
// Returns an error for anything else: an empty text, no abbreviation first,
// or an abbreviation without a letter.
ParsedPlate ParsePlateNumber(std::u16string_view text, const PrefixIndex& index) noexcept;

// Returns whether some text that ParsePlateNumber reads as a plate number
// (of any kind, without a colour after it), or as a bare prefix, begins with
// the units of `text` as the grammar reads them (separators skipped,
// full-width and small letters as capitals): true for an empty text, for
// 粤, 粤b, 粤B·12 and WJ; false for 粤1, 粤B123456 and 挂. For a plate
// keyboard, which offers only the keys that may come next.
bool MayBeginPlate(std::u16string_view text, const PrefixIndex& index);

// The keys of a plate keyboard, each a character or two that the grammar
// reads, in the order a keyboard shows them.
struct PlateKeys {
    std::span<const std::u16string_view> heads;     // the abbreviations, then 使, WJ and 民航
    std::span<const std::u16string_view> serials;   // the capital letters A–Z and the digits 0–9
    std::span<const std::u16string_view> suffixes;  // the characters that end a plate: 挂 … 应急
};

// Returns the keys, lasting as long as the program.
PlateKeys PlateKeyboard() noexcept;

// Returns the keys of PlateKeyboard() that may come after `text`, those with
// which MayBeginPlate is true, in the keyboard's order; none after a text no
// plate begins with.
std::vector<std::u16string_view> KeysThatMayFollow(std::u16string_view text, const PrefixIndex& index);

namespace detail {
// How the reading of a number goes, for ParsePlateUnits: the rules
// themselves are in plate_number.cpp, and the tables here are made from them
// at compile time.
// Units kept: more than any plate's with its colour in parentheses after it.
inline constexpr std::size_t Kept = 16;
inline constexpr char16_t AsciiUnits = 0x80;
inline constexpr char16_t SeparatorMark = 0xFFFF;  // a separator, where a unit as read is expected
// The CJK unified ideographs, which no rule reads as another unit or skips.
inline constexpr char16_t FirstIdeograph = u'\u4E00';
inline constexpr char16_t LastIdeograph = u'\u9FFF';

// What the shapes of plates ask of a unit as read, as bits; a unit with none
// is neither a letter nor a digit.
enum UnitClass : std::uint8_t {
    Digit = 1,   // 0–9
    Serial = 2,  // a letter or digit of a serial: 0–9, A–Z but I and O
    Letter = 4,  // A–Z
};

// A unit as the grammar reads it, and its UnitClass bits.
struct ReadUnit {
    char16_t unit = 0;  // SeparatorMark for a separator
    UnitClass classes{};
};

// By byte of UTF-8 text: what an ASCII unit reads as, and its classes; a
// byte from 0x80 on, which is no unit by itself, reads as 0 with none.
extern const std::array<char16_t, 0x100> ByteUnits;
extern const std::array<UnitClass, 0x100> ByteClasses;
// Any unit outside ASCII and the ideographs: what it reads as.
ReadUnit ReadOther(char16_t unit) noexcept;

// What the grammar reads `unit` as.
inline ReadUnit ReadOf(char16_t unit) noexcept {
    if (unit < AsciiUnits) {
        return {ByteUnits[unit], ByteClasses[unit]};
    }
    if (unit < FirstIdeograph || unit > LastIdeograph) {
        return ReadOther(unit);
    }
    return {unit, {}};
}

// The significant units of a number as they are read, for ParseRead: the
// first Kept of them with their classes, and how many there are.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): of `units`, only the first `count` are read
struct Reading {
    std::array<char16_t, Kept> units;
    // The classes of `units` (any after the first `count` mean nothing),
    // with room for ParseRead to test eight at a time from any unit kept.
    // (Not bytes, which the compiler would have to take for any object,
    // `count` among them.)
    std::array<UnitClass, Kept + 8> classes{};
    std::size_t count = 0;

    // Reads the next unit of the number.
    void Add(char16_t unit) noexcept { count = Keep(ReadOf(unit), count); }

    // Reads the units of `text`, a reader of UTF-8 (see ParsePlateUnits),
    // to its end: the ASCII letters and digits and the three-byte sequences
    // straight from its bytes, the rest as it decodes them.
    template <typename Utf8>
    void AddAll(Utf8& text) noexcept {
        std::size_t kept = count;
        char16_t unit = 0;
        for (;;) {
            const std::string_view bytes = text.Ahead();
            const char* at = bytes.data();
            const char* const end = at + bytes.size();
            while (at != end) {
                if (ByteClasses[static_cast<unsigned char>(*at)] != UnitClass{}) {
                    at = KeepLettersAndDigits(at, end, kept);
                } else if (end - at >= 3 && (unit = Utf8::ThreeByteUnit(at)) != 0) {
                    kept = Keep(ReadOf(unit), kept);
                    at += 3;
                } else {
                    break;  // another ASCII unit (a separator, a sign), another sequence, or a fault
                }
            }
            text.Skip(static_cast<std::size_t>(at - bytes.data()));
            if (at == end && !bytes.empty()) {
                break;  // every byte is read
            }
            if (!text.Next(unit)) {
                break;
            }
            kept = Keep(ReadOf(unit), kept);
        }
        count = kept;
    }

private:
    // Keeps the ASCII letters and digits from `at` on, before `end`, after
    // the first `kept` units, and counts them in `kept`; returns where they
    // end.
    const char* KeepLettersAndDigits(const char* at, const char* end, std::size_t& kept) noexcept {
        // As many as there is room for, then any more only counted.
        const std::size_t room = kept < Kept ? Kept - kept : 0;
        const auto size = static_cast<std::size_t>(end - at);
        const std::size_t stop = size < room ? size : room;
        std::size_t i = 0;
        for (; i < stop; ++i) {
            const auto byte = static_cast<unsigned char>(at[i]);
            const UnitClass unitClasses = ByteClasses[byte];
            if (unitClasses == UnitClass{}) {
                break;
            }
            units[kept + i] = ByteUnits[byte];
            classes[kept + i] = unitClasses;
        }
        if (i == room) {
            while (i < size && ByteClasses[static_cast<unsigned char>(at[i])] != UnitClass{}) {
                ++i;
            }
        }
        kept += i;
        return at + i;
    }

    // Keeps `read` as the unit after the first `kept`, unless it is a
    // separator; returns how many units there are then.
    std::size_t Keep(ReadUnit read, std::size_t kept) noexcept {
        if (read.unit == SeparatorMark) {
            return kept;
        }
        if (kept < Kept) {
            units[kept] = read.unit;
            classes[kept] = read.classes;
        }
        return kept + 1;
    }
};

// The answer for a number as read.
ParsedPlate ParseRead(const Reading& reading, const PrefixIndex& index) noexcept;
// The answer for the commonest number by far, read straight from its bytes:
// the ideograph `ideograph`, then `rest`, ASCII letters and digits, fewer
// than Kept; returns false, and leaves `parsed`, when `rest` holds any other
// byte.
bool ParseIdeographThenAscii(char16_t ideograph, std::string_view rest, const PrefixIndex& index,
                             ParsedPlate& parsed) noexcept;
}  // namespace detail

// ParsePlateNumber for units read one by one from `units`, whose
// `bool Next(char16_t& unit)` gives the next unit, or returns false at the
// end: for a caller whose text is not UTF-16 yet, which then decodes it as
// it is read. A reader of UTF-8 may let the grammar read the commonest
// numbers, and the commonest sequences of any other, from the bytes
// themselves, with `Ahead()`, all the bytes not read yet (empty while it
// owes the second unit of a pair); a static `ThreeByteUnit(bytes)`, the unit
// of a valid three-byte sequence, or 0; and `Skip(n)`, which passes over n
// bytes so read: ASCII letters and digits, and three-byte sequences.
template <typename Units>
ParsedPlate ParsePlateUnits(Units& units, const PrefixIndex& index) noexcept {
    if constexpr (requires(const char* bytes, std::size_t count) {
                      { units.Ahead() } -> std::convertible_to<std::string_view>;
                      { Units::ThreeByteUnit(bytes) } -> std::same_as<char16_t>;
                      units.Skip(count);
                  }) {
        const std::string_view bytes = units.Ahead();
        if (bytes.size() >= 3 && bytes.size() - 3 < detail::Kept) {
            const char16_t first = Units::ThreeByteUnit(bytes.data());
            ParsedPlate parsed;
            if (first >= detail::FirstIdeograph && first <= detail::LastIdeograph &&
                detail::ParseIdeographThenAscii(first, std::string_view(bytes.data() + 3, bytes.size() - 3), index,
                                                parsed)) {
                units.Skip(bytes.size());
                return parsed;
            }
        }
        detail::Reading reading;
        reading.AddAll(units);
        return detail::ParseRead(reading, index);
    } else {
        detail::Reading reading;
        char16_t unit = 0;
        while (units.Next(unit)) {
            reading.Add(unit);
        }
        return detail::ParseRead(reading, index);
    }
}

}  // namespace varnolix
