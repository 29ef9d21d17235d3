// Plate numbers as people write them: 粤B12345, 粤b, 粤B·12345, 粤BD12345.
#pragma once

#include <string_view>

#include "cli/prefix_index.h"

namespace varnolix::cli {

// What the part after the prefix says about the vehicle, by the shapes of
// the national plate standard (GA 36-2018).
enum class PlateKind {
    None,       // a bare prefix, or a number whose shape is not a plate's
    Regular,    // five letters or digits: 粤B12345
    NewEnergy,  // six, with D or F first or last: 粤BD12345, 粤B12345D
    Trailer,    // 挂
    Coach,      // 学
    Police,     // 警
    HongKong,   // 港, on 粤Z
    Macao,      // 澳, on 粤Z
    Consulate,  // 领
    Test,       // 试
};

// The kind's name as the tool prints it ("regular", "new-energy", …); empty
// for None.
std::string_view KindName(PlateKind kind) noexcept;

enum class PlateError {
    None,
    Empty,       // nothing but separators
    NoProvince,  // the first character is not one of the abbreviations
    NoLetter,    // no ASCII letter after the abbreviation
};

// The message for a PlateError; empty for None.
std::string_view ErrorText(PlateError error) noexcept;

struct ParsedPlate {
    PlateError error = PlateError::None;
    const PrefixAnswer* prefix = nullptr;  // set when error is None
    PlateKind kind = PlateKind::None;
    bool validShape = false;  // a bare prefix counts as valid
};

// Reads a plate number or prefix, ignoring the separators people put in one
// (spaces, ideographic spaces, tabs, middle dots, bullets, full stops,
// hyphens). The first character must be a province abbreviation of `index`
// and the next an ASCII letter (either case); what follows decides the kind.
// Returns the prefix's answer with the kind, or an error when there is no
// prefix to look up.
ParsedPlate ParsePlateNumber(std::u16string_view text, const PrefixIndex& index) noexcept;

}  // namespace varnolix::cli
