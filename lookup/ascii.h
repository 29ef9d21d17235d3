// The one case folding the lookups know: ASCII a–z to A–Z and nothing else,
// whatever the locale. Pure; safe from any thread.
#pragma once

namespace varnolix {

// Returns `unit` with a–z (U+0061–U+007A) replaced by A–Z; every other code
// unit, full-width letters included, unchanged.
constexpr char16_t AsciiUpper(char16_t unit) noexcept {
    return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

}  // namespace varnolix
