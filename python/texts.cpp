/*
 * Converts between Python str objects and UTF-8 bytes. Utf8Of returns a view of an ASCII str's own
 * buffer, or else encodes the str into scratch. The view is therefore valid only while that str
 * and scratch live unchanged. NewText builds a str strictly from UTF-8 or UTF-16.
 */
#include "texts.h"

#include "answer/utf8.h"

namespace varnolix::python {
namespace {

// Surrogates U+DC80 to U+DCFF become the single byte they escape, so U+DCE9 gives 0xE9. Other
// surrogates are written as three bytes.
void AppendCode(std::string& out, Py_UCS4 code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0U | (code >> 6U));
        out += static_cast<char>(0x80U | (code & 0x3FU));
    } else if (code >= 0xDC80 && code <= 0xDCFF) {
        out += static_cast<char>(code - 0xDC00);  // a byte that surrogateescape kept
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0U | (code >> 12U));
        out += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        out += static_cast<char>(0xF0U | (code >> 18U));
        out += static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
        out += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (code & 0x3FU));
    }
}

}  // namespace

std::string_view Utf8Of(PyObject* text, std::string& scratch, std::size_t limit, bool& surrogate) {
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    surrogate = false;
    if (PyUnicode_IS_ASCII(text)) {
        return {static_cast<const char*>(PyUnicode_DATA(text)), static_cast<std::size_t>(length)};
    }
    scratch.clear();
    const int kind = PyUnicode_KIND(text);
    const void* data = PyUnicode_DATA(text);
    // Limit is checked before each code point, so scratch can end up to four bytes past it. The
    // ASCII path returns the whole string.
    for (Py_ssize_t i = 0; i < length && scratch.size() <= limit; ++i) {
        const Py_UCS4 code = PyUnicode_READ(kind, data, i);
        // The flag is set for any surrogate, including escaped bytes.
        surrogate = surrogate || (code >= 0xD800 && code <= 0xDFFF);
        AppendCode(scratch, code);
    }
    return scratch;
}

PyObject* NewText(std::string_view text) {
    // Invalid UTF-8 returns null with a Python error set.
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
}

PyObject* NewText(std::u16string_view text) {
    std::string utf8;
    AppendUtf8(utf8, text);
    return NewText(utf8);
}

}  // namespace varnolix::python
