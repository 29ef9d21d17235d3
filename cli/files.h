// Files named on the command line, by their UTF-8 names. A source belongs to
// one run on one thread.
#pragma once

#include <memory>
#include <string_view>

#include "cli/io.h"

namespace varnolix::cli {

// Opens the file `path` for reading; returns nullptr, with the system's
// error number in `error`, when it cannot be opened.
std::unique_ptr<ByteSource> OpenFile(std::string_view path, int& error);

// Returns whether `path` names a file that exists and is no directory.
bool IsFile(std::string_view path) noexcept;

}  // namespace varnolix::cli
