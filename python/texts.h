// Python's text as the library reads it, and the library's text as Python's.
// A str is read as UTF-8 bytes; the lone surrogates U+DC80–U+DCFF, which
// Python's "surrogateescape" makes of bytes that are not UTF-8 (file names,
// standard input, bytes.decode(..., "surrogateescape")), are read as those
// bytes again, and any other lone surrogate as its three bytes, which are no
// UTF-8: such a row is answered as the library answers bytes that are not
// UTF-8.
#pragma once

#include <Python.h>

#include <string>
#include <string_view>

namespace varnolix::python {

// Returns the bytes `text` (a ready str) reads as: its own when it is ASCII,
// otherwise made in `scratch`; sets `surrogate` when it holds a lone
// surrogate. Of a longer text only the first `limit` bytes and one more are
// made, so that a row too long to answer is known as such without making
// all of it. Reads the str's characters only: the caller holds a reference
// to it, and need not hold the GIL.
std::string_view Utf8Of(PyObject* text, std::string& scratch, std::size_t limit, bool& surrogate);

// Returns a new str of valid UTF-8 `text`; raises (returns nullptr) where
// Python cannot make one.
PyObject* NewText(std::string_view text);
PyObject* NewText(std::u16string_view text);

}  // namespace varnolix::python
