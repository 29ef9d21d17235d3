// Plate numbers as people write them: 粤B12345, 粤b, 粤B·12345, 粤BD12345,
// and the plates of issuers outside the provincial table: 使189001,
// WJ粤1006X, 民航B9016, ZB00221.
#pragma once

#include <string_view>

#include "lookup/prefix_index.h"

namespace varnolix {

// What a number says about the vehicle, by the shapes of the national plate
// standard (GA 36-2018) and the rules of the other issuers.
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
    Emergency,  // 应急: 粤B1234应急
    // Issued outside the provincial table, so never found in it:
    Embassy,      // 使 and six digits, either way round: 使189001, 189001使
    ArmedPolice,  // WJ, a province's abbreviation or none, five more: WJ粤1006X
    Aviation,     // 民航 and five letters or digits: 民航B9016
    Military,     // a unit's two capital letters and five digits: ZB00221
};

// The kind's name as the tool prints it ("regular", "new-energy", …); empty
// for None.
std::string_view KindName(PlateKind kind) noexcept;

enum class PlateError {
    None,
    Empty,       // nothing but separators
    NoProvince,  // no province abbreviation first, nor the shape of another issuer's plate
    NoLetter,    // no ASCII letter after the abbreviation
};

// The message for a PlateError; empty for None.
std::string_view ErrorText(PlateError error) noexcept;

struct ParsedPlate {
    PlateError error = PlateError::None;
    // The table's prefix; nullptr for an error and for another issuer's plate.
    const PrefixEntry* prefix = nullptr;
    PlateKind kind = PlateKind::None;
    bool validShape = false;  // a bare prefix counts as valid
    char16_t province = 0;    // the abbreviation the number names, or 0
};

// Reads a plate number or prefix, ignoring the separators people put in one
// (spaces, ideographic spaces, tabs, middle dots, bullets, full stops,
// hyphens); ASCII letters may be of either case. A number that begins with a
// province abbreviation of `index` and an ASCII letter gets that prefix's
// entry, and what follows decides the kind (PlateKind::None with validShape
// false when it is no plate's shape). A number of another issuer (embassy,
// armed police, civil aviation, military) gets its kind and no prefix.
// Returns an error for anything else: an empty text, no abbreviation first,
// or an abbreviation without a letter.
ParsedPlate ParsePlateNumber(std::u16string_view text, const PrefixIndex& index) noexcept;

}  // namespace varnolix
