#include "answer/rows.h"

#include <algorithm>

#include "answer/utf8.h"

namespace varnolix {
namespace {

constexpr std::string_view ShapeNote = "not a valid plate number shape";

bool IsControl(char16_t unit) noexcept {
    return unit < 0x20 || unit == 0x7F;
}

// The input as it may be shown: decoded leniently, cut at EchoLimit units
// when it was too long to read.
std::u16string ShownInput(std::string_view input) {
    // Of a row too long to read only the first EchoLimit units are shown: a
    // unit takes at most three bytes, and no sequence more than four, so the
    // bytes beyond these never change them.
    constexpr std::size_t ShownBytes = 3 * EchoLimit + 3;
    std::u16string shown = DecodeUtf8Lossy(input.substr(0, input.size() > MaxRowBytes ? ShownBytes : MaxRowBytes));
    if (input.size() > MaxRowBytes) {
        shown.resize(std::min(shown.size(), EchoLimit));
        shown += u'…';
    }
    return shown;
}

void AppendPlainInput(std::string& out, std::string_view input, const RowAnswer& answer) {
    // The common case: read, and printable; copied as it is. A quote or
    // backslash, which JSON escapes, is printable here.
    const auto control = [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F; };
    if (answer.shownAsIs || (answer.decoded && std::none_of(input.begin(), input.end(), control))) {
        out.append(input);
        return;
    }
    std::u16string shown = ShownInput(input);
    for (char16_t& unit : shown) {
        if (IsControl(unit)) {
            unit = u'\uFFFD';
        }
    }
    AppendUtf8(out, shown);
}

// Whether valid UTF-8 `text` is its own JSON string body.
bool IsShownAsIs(std::string_view text) noexcept {
    for (const char byte : text) {
        if (IsEscaped(static_cast<unsigned char>(byte))) {
            return false;
        }
    }
    return true;
}

// Appends valid UTF-8 `text` as a JSON string.
void AppendJsonUtf8(std::string& out, std::string_view text) {
    if (IsShownAsIs(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    std::u16string decoded;
    DecodeUtf8(text, decoded);
    AppendJsonString(out, decoded);
}

void AppendJsonField(std::string& out, std::string_view name, std::string_view utf8Text) {
    out += ",\"";
    out += name;
    out += "\":";
    AppendJsonUtf8(out, utf8Text);  // the book's own texts, always valid
}

}  // namespace

std::string_view StatusName(Status status) noexcept {
    switch (status) {
        case Status::Found:
            return "found";
        case Status::NotFound:
            return "not-found";
        case Status::Invalid:
            break;
    }
    return "invalid";
}

RowAnswer AnswerRow(std::string_view row, const AnswerBook& book) {
    RowAnswer answer;
    if (row.size() > MaxRowBytes) {
        return OverlongRow();
    }
    // Decoded as the grammar reads it.
    Utf8Units units(row);
    answer.plate = ParsePlateUnits(units, book.Index());
    if (!units.Valid()) {
        answer.plate = {};
        answer.error = "invalid UTF-8";
        return answer;
    }
    answer.decoded = true;
    answer.shownAsIs = !units.Escapes();
    if (answer.plate.error != PlateError::None) {
        answer.error = ErrorText(answer.plate.error);
        return answer;
    }
    if (answer.plate.province != 0) {
        answer.province = book.ProvinceOf(answer.plate.province);
    }
    if (answer.plate.prefix != nullptr) {
        answer.texts = &book.Of(*answer.plate.prefix);
        answer.status = answer.plate.prefix->found ? Status::Found : Status::NotFound;
    } else {
        answer.status = Status::NotFound;
    }
    return answer;
}

RowAnswer OverlongRow() noexcept {
    RowAnswer answer;
    answer.error = "row longer than 256 bytes";
    return answer;
}

std::string_view RowNote(const RowAnswer& answer) noexcept {
    if (answer.status == Status::Invalid) {
        return answer.error;
    }
    return answer.plate.validShape ? std::string_view() : ShapeNote;
}

void AppendPlainRow(std::string& out, std::string_view input, const RowAnswer& answer) {
    AppendPlainInput(out, input, answer);
    out += '\t';
    out += StatusName(answer.status);
    out += '\t';
    if (answer.status != Status::Invalid) {
        out += KindName(answer.plate.kind);
    }
    out += '\t';
    if (answer.status != Status::Invalid && answer.texts != nullptr) {
        out += answer.texts->linesPlain;
    }
    out += '\t';
    out += RowNote(answer);
    if (answer.texts != nullptr) {
        out += answer.texts->currentPlain;
        out += '\t';
        out += answer.texts->prefix;
    } else {
        AppendCurrentPlain(out, nullptr);
        out += '\t';
    }
    out += '\t';
    out += answer.province;
    out += '\n';
}

void AppendJsonRow(std::string& out, std::string_view input, const RowAnswer& answer) {
    out += R"({"input":)";
    if (answer.shownAsIs) {
        out += '"';
        out += input;
        out += '"';
    } else if (answer.decoded) {
        AppendJsonUtf8(out, input);
    } else {
        AppendJsonString(out, ShownInput(input));
    }
    out += R"(,"status":")";
    out += StatusName(answer.status);
    out += '"';
    if (answer.status == Status::Invalid) {
        AppendJsonField(out, "error", answer.error);
        out += ",\"lines\":[]}\n";
        return;
    }
    if (answer.texts != nullptr) {
        AppendJsonField(out, "prefix", answer.texts->prefix);
    }
    if (answer.plate.kind != PlateKind::None) {
        AppendJsonField(out, "kind", KindName(answer.plate.kind));
    }
    if (answer.plate.power != PowerGroup::None) {
        AppendJsonField(out, "energy", PowerGroupName(answer.plate.power));
    }
    if (!answer.province.empty()) {
        AppendJsonField(out, "province", answer.province);
    }
    if (answer.status == Status::Found) {
        AppendJsonField(out, "region", answer.texts->regions);
    }
    if (answer.texts != nullptr) {
        out += answer.texts->currentJson;
    }
    out += ",\"lines\":";
    out += answer.texts != nullptr ? std::string_view(answer.texts->linesJson) : std::string_view("[]");
    if (!RowNote(answer).empty()) {
        AppendJsonField(out, "note", RowNote(answer));
    }
    out += "}\n";
}

}  // namespace varnolix
