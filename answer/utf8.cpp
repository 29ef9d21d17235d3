#include "answer/utf8.h"

#include <cstdint>
#include <cstring>

namespace varnolix {
namespace {

constexpr char16_t Replacement = u'\uFFFD';

// Returns the length of the valid UTF-8 sequence at the start of `bytes`
// (not empty) and sets `code` to its code point; returns 0 when it is not
// one: an overlong form, a surrogate, beyond U+10FFFF, or cut short.
constexpr std::size_t DecodeSequence(std::string_view bytes, char32_t& code) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1FU, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0FU, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07U, min = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6U) | (next & 0x3FU);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Decodes into `out`, replacing its content. A fault ends the decoding and
// makes the result false, or, when `lossy`, puts U+FFFD for its first byte
// and goes on.
bool Decode(std::string_view bytes, std::u16string& out, bool lossy) {
    // Never more units than bytes: write in place, then trim.
    out.resize(bytes.size());
    Utf8Units units(bytes, lossy);
    std::size_t size = 0;
    char16_t unit = 0;
    while (units.Next(unit)) {
        out[size++] = unit;
    }
    out.resize(size);
    return units.Valid();
}

}  // namespace

LossyCopy CopyUtf8Lossy(std::string_view bytes, std::size_t maxUnits, char* to) noexcept {
    LossyCopy copy;
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < bytes.size() && units < maxUnits) {
        const auto byte = static_cast<std::uint8_t>(bytes[pos]);
        if (byte < 0x80) {
            copy.plain = copy.plain && !IsEscaped(byte);
            to[copy.size++] = static_cast<char>(byte);
            ++units;
            ++pos;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = DecodeSequence(bytes.substr(pos), code);
        const std::size_t needed = code >= 0x10000 ? 2 : 1;
        if (length == 0 || units + needed > maxUnits) {
            // An invalid sequence, or a pair the limit cuts: its first unit
            // alone, which AppendUtf8 writes as U+FFFD too.
            copy.valid = copy.valid && length != 0;
            to[copy.size++] = '\xEF';
            to[copy.size++] = '\xBF';
            to[copy.size++] = '\xBD';
            ++units;
            ++pos;
            continue;
        }
        std::memcpy(to + copy.size, bytes.data() + pos, length);
        copy.size += length;
        units += needed;
        pos += length;
    }
    return copy;
}

bool Utf8Units::NextOther(char16_t& unit) noexcept {
    if (low_ != 0) {
        unit = low_;
        low_ = 0;
        fastEnd_ = bytes_.size();
        return true;
    }
    if (pos_ == bytes_.size()) {
        return false;
    }
    char32_t code = 0;
    const std::size_t length = DecodeSequence(bytes_.substr(pos_), code);
    if (length == 0) {
        valid_ = false;
        if (!lossy_) {
            pos_ = bytes_.size();
            return false;
        }
        unit = Replacement;
        ++pos_;
        return true;
    }
    pos_ += length;
    escapes_ |= IsEscaped(code);
    if (code < 0x10000) {
        unit = static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        unit = static_cast<char16_t>(0xD800 + (code >> 10U));
        low_ = static_cast<char16_t>(0xDC00 + (code & 0x3FFU));
        fastEnd_ = 0;
    }
    return true;
}

bool DecodeUtf8(std::string_view bytes, std::u16string& out) {
    return Decode(bytes, out, false);
}

std::u16string DecodeUtf8Lossy(std::string_view bytes) {
    std::u16string out;
    Decode(bytes, out, true);
    return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = Replacement;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    AppendUtf8(out, text);
    return out;
}

void AppendJsonString(std::string& out, std::u16string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;  // start of the units not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (!IsEscaped(unit)) {
            continue;
        }
        AppendUtf8(out, text.substr(run, i - run));
        run = i + 1;
        switch (unit) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(Hex[(unit >> 4) & 0xF]);
                out.push_back(Hex[unit & 0xF]);
        }
    }
    AppendUtf8(out, text.substr(run));
    out.push_back('"');
}

void AppendJsonStrings(std::string& out, std::span<const std::u16string_view> texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += i == 0 ? "" : ",";
        AppendJsonString(out, texts[i]);
    }
    out += ']';
}

}  // namespace varnolix
