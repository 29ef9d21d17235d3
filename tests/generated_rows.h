// Plate-number rows of every reading the grammar has, made the same way for
// every test that compares two ways of answering them: the terminal tool's
// tests, and, through print_generated_rows, the Python module's.
#pragma once

#include <string>
#include <vector>

namespace varnolix {

// Returns rows of every reading: each prefix with every generated serial
// (and lower case and full-width forms of some, its traditional form,
// separators copied from web pages, and colours written after it), group by
// group, one group per abbreviation; then rows that are no prefix's, and
// invalid ones (one of them holds a byte that is not UTF-8). No row holds a
// line break.
std::vector<std::vector<std::string>> RowGroups();

}  // namespace varnolix
