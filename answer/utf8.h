// UTF-8 at the edges (the terminal tool, the web page); the lookups work in
// UTF-16. The functions are pure and safe from any thread; a Utf8Units reader
// belongs to the thread reading with it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace varnolix {

// Decodes strict UTF-8 (no overlong forms, no surrogate code points, nothing
// above U+10FFFF, no truncated sequences) into `out`, replacing its content.
// Returns false, with `out` holding what came before the first fault, when
// `bytes` is not valid UTF-8.
bool DecodeUtf8(std::string_view bytes, std::u16string& out);

// Whether the printed answers show the unit `code` otherwise than as it is: a
// control character (escaped in JSON, U+FFFD in plain rows), a quote or a
// backslash (escaped in JSON).
constexpr bool IsEscaped(char32_t code) noexcept {
    return code < 0x20 || code == 0x7F || code == '"' || code == '\\';
}

// Strict UTF-8 (as DecodeUtf8 reads it), read as UTF-16 units one at a
// time, without a copy: the one decoder of the answers. A batch row is read
// once, as the plate grammar asks for its units.
class Utf8Units {
public:
    // Reads `bytes`; when `lossy`, each invalid sequence's first byte is read
    // as U+FFFD, and reading goes on.
    explicit Utf8Units(std::string_view bytes, bool lossy = false) noexcept : bytes_(bytes), lossy_(lossy) {}

    // Sets `unit` to the next unit and returns true; returns false at the
    // end of the bytes, or at the first invalid sequence unless lossy.
    bool Next(char16_t& unit) noexcept {
        if (pos_ < fastEnd_) {
            const auto byte = static_cast<unsigned char>(bytes_[pos_]);
            if (byte < 0x80) {
                escapes_ |= EscapedAscii[byte];
                unit = byte;
                ++pos_;
                return true;
            }
            // The three bytes of a Chinese character: most rows hold one.
            if (pos_ + 2 < fastEnd_) {
                const char16_t code = ThreeByteUnit(bytes_.data() + pos_);
                if (code != 0) {
                    unit = code;
                    pos_ += 3;
                    return true;
                }
            }
        }
        return NextOther(unit);
    }

    // For a reader that reads the commonest sequences itself (the plate
    // grammar): all the bytes not read yet, as they are; empty while the
    // second unit of a pair is owed.
    [[nodiscard]] std::string_view Ahead() const noexcept {
        return pos_ < fastEnd_ ? std::string_view(bytes_.data() + pos_, bytes_.size() - pos_) : std::string_view();
    }
    // The unit of the three-byte sequence that `bytes` (three bytes at
    // least) begin with; 0 when they begin with none.
    static constexpr char16_t ThreeByteUnit(const char* bytes) noexcept {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        const auto third = static_cast<unsigned char>(bytes[2]);
        const auto code = static_cast<char16_t>(((lead & 0x0FU) << 12U) | ((second & 0x3FU) << 6U) | (third & 0x3FU));
        const bool valid = (lead & 0xF0U) == 0xE0U && (second & 0xC0U) == 0x80U && (third & 0xC0U) == 0x80U &&
                           code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
        return valid ? code : char16_t{0};
    }
    // Passes over the next `count` bytes of Ahead(), which the reader read
    // itself: ASCII letters and digits, and three-byte sequences as
    // ThreeByteUnit reads them. None is a fault, and no answer escapes any.
    void Skip(std::size_t count) noexcept { pos_ += count; }

    // Whether every byte read so far was part of a valid sequence.
    [[nodiscard]] bool Valid() const noexcept { return valid_; }
    // Whether a unit read so far is one output escapes (IsEscaped).
    [[nodiscard]] bool Escapes() const noexcept { return escapes_; }

private:
    static_assert(
        [] {
            for (char32_t code = 0; code < 0x80; ++code) {
                const bool alphanumeric =
                    (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
                if (alphanumeric && IsEscaped(code)) {
                    return false;
                }
            }
            return true;
        }(),
        "Skip takes ASCII letters and digits as units no answer escapes");
    static constexpr std::array<bool, 0x80> EscapedAscii = [] {
        std::array<bool, 0x80> escaped{};
        for (char32_t code = 0; code < 0x80; ++code) {
            escaped[code] = IsEscaped(code);
        }
        return escaped;
    }();
    // Next, for the rest: the other sequences, faults, and the second unit
    // of a pair.
    bool NextOther(char16_t& unit) noexcept;

    std::string_view bytes_;
    std::size_t pos_ = 0;
    // Where Next reads by itself: the end of the bytes, or 0 while the
    // second unit of a pair is owed.
    std::size_t fastEnd_ = bytes_.size();
    char16_t low_ = 0;  // the second unit of a pair, when the first was read
    bool lossy_;
    bool valid_ = true;
    bool escapes_ = false;
};

// Decodes `bytes` as DecodeUtf8 does, but puts U+FFFD in place of each
// invalid sequence; for echoing input that could not be read.
std::u16string DecodeUtf8Lossy(std::string_view bytes);

struct LossyCopy {
    std::size_t size = 0;  // bytes written
    bool valid = true;     // nothing was replaced
    bool plain = true;     // no control character, quote or backslash was copied
};

// Writes to `to`, in UTF-8, the first `maxUnits` UTF-16 units of what
// DecodeUtf8Lossy makes of `bytes` (U+FFFD for each invalid sequence's
// first byte), with a surrogate pair cut at the limit as U+FFFD, as
// AppendUtf8 writes a lone surrogate; byte for byte what AppendUtf8 writes
// for that text, without decoding. Writes at most 3 × bytes.size() bytes.
LossyCopy CopyUtf8Lossy(std::string_view bytes, std::size_t maxUnits, char* to) noexcept;

// Appends `text` to `out` as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, std::u16string_view text);

// Returns `text` as UTF-8, lone surrogates as U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Appends `text` to `out` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::u16string_view text);

// Appends `texts` to `out` as a JSON array of string literals: [] for none.
void AppendJsonStrings(std::string& out, std::span<const std::u16string_view> texts);

}  // namespace varnolix
