// UTF-8 at the edges of the terminal tool; the lookups work in UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnolix::cli {

// Decodes strict UTF-8 (no overlong forms, no surrogate code points, nothing
// above U+10FFFF, no truncated sequences) into `out`, replacing its content.
// Returns false, with `out` holding what came before the first fault, when
// `bytes` is not valid UTF-8.
bool DecodeUtf8(std::string_view bytes, std::u16string& out);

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

}  // namespace varnolix::cli
