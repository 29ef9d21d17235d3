#include "answer/rows.h"

#include <algorithm>
#include <utility>

#include "answer/utf8.h"

namespace varnolix {
namespace {

bool IsControl(char16_t unit) noexcept {
    return unit < 0x20 || unit == 0x7F;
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
        answer.Fail(RowError::InvalidUtf8);
        return answer;
    }
    answer.decoded = true;
    answer.shownAsIs = !units.Escapes();
    if (answer.plate.error != PlateError::None) {
        answer.Fail(RowErrorOf(answer.plate.error));
        return answer;
    }
    if (answer.plate.province != 0) {
        answer.province = book.ProvinceOf(answer.plate.province);
        answer.provinceName = book.ProvinceNameOf(answer.plate.province);
        answer.provinceCode = book.ProvinceCodeOf(answer.plate.province);
    }
    if (answer.plate.prefix != nullptr) {
        answer.texts = &book.Of(*answer.plate.prefix);
        answer.status = answer.plate.prefix->found ? Status::Found : Status::NotFound;
    } else {
        answer.status = Status::NotFound;
    }
    return answer;
}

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

RowAnswer OverlongRow() noexcept {
    RowAnswer answer;
    answer.Fail(RowError::TooLong);
    return answer;
}

RowNote NoteOf(const RowAnswer& answer) noexcept {
    return answer.status != Status::Invalid && !answer.plate.validShape ? RowNote::NotAPlateShape : RowNote::None;
}

std::string_view NoteText(const RowAnswer& answer) noexcept {
    return answer.status == Status::Invalid ? answer.errorText : WordsOf(NoteOf(answer)).text;
}

std::string_view FieldText(Field field, const RowAnswer& answer) noexcept {
    const bool read = answer.status != Status::Invalid;
    const PrefixTexts* texts = read ? answer.texts : nullptr;
    switch (field) {
        case Field::Status:
            return CodeOf(answer.status);
        case Field::Prefix:
            return texts != nullptr ? std::string_view(texts->prefix) : std::string_view();
        case Field::Kind:
            return read ? CodeOf(answer.plate.kind) : std::string_view();
        case Field::Energy:
            return read ? CodeOf(answer.plate.power) : std::string_view();
        case Field::Colour:
            return read ? CodeOf(answer.plate.colour) : std::string_view();
        case Field::Province:
            return answer.province;
        case Field::ProvinceName:
            return answer.provinceName;
        case Field::ProvinceCode:
            return answer.provinceCode;
        case Field::Region:
            return answer.status == Status::Found ? std::string_view(texts->regions) : std::string_view();
        case Field::Lines:
            return texts != nullptr ? std::string_view(texts->linesPlain) : std::string_view();
        case Field::Area:
            return texts != nullptr ? std::string_view(texts->area) : std::string_view();
        case Field::Code:
            return texts != nullptr ? std::string_view(texts->code) : std::string_view();
        case Field::AreaStatus:
            return texts != nullptr ? texts->areaStatus : std::string_view();
        case Field::Note:
            return NoteText(answer);
        case Field::NoteCode:
            return CodeOf(NoteOf(answer));
        case Field::Error:
            return read ? std::string_view() : answer.errorText;
        case Field::ErrorCode:
            return read ? std::string_view() : CodeOf(answer.error);
        case Field::Input:
        case Field::Since:  // JSON only, within today's area
        case Field::Seat:
        case Field::Count:
            break;
    }
    return {};
}

void AppendPlainRow(std::string& out, std::string_view input, const RowAnswer& answer) {
    for (const Field field : PlainColumns) {
        if (field == Field::Input) {
            AppendPlainInput(out, input, answer);
        } else {
            out += '\t';
            out += FieldText(field, answer);
        }
    }
    out += '\n';
}

void AppendJsonRow(std::string& out, std::string_view input, const RowAnswer& answer) {
    bool current = false;  // today's area, written once, where its first field stands
    static_assert(JsonFields.front() == Field::Input);
    for (const Field field : JsonFields) {
        const std::string_view key = Declaration(field).json;
        if (field == Field::Input) {
            if (answer.shownAsIs) {
                out += JsonRowHead;
                out += input;
                out += '"';
                continue;
            }
            out += JsonRowHead.substr(0, JsonRowHead.size() - 1);
            if (answer.decoded) {
                AppendJsonUtf8(out, input);
            } else {
                AppendJsonString(out, ShownInput(input));
            }
        } else if (field == Field::Lines) {
            const PrefixTexts* texts = answer.status != Status::Invalid ? answer.texts : nullptr;
            out += R"(,"lines":)";
            out += texts != nullptr ? std::string_view(texts->linesJson) : std::string_view("[]");
        } else if (key.find('.') != std::string_view::npos) {
            if (!std::exchange(current, true) && answer.status != Status::Invalid && answer.texts != nullptr) {
                out += answer.texts->currentJson;
            }
        } else if (field == Field::Note) {
            // JSON says why an invalid row is so as its error.
            if (const std::string_view note = WordsOf(NoteOf(answer)).text; !note.empty()) {
                AppendJsonField(out, key, note);
            }
        } else if (const std::string_view text = FieldText(field, answer); !text.empty()) {
            AppendJsonField(out, key, text);
        }
    }
    out += "}\n";
}

}  // namespace varnolix
