// The Windows side of varnolix-lookup's streams: UTF-16 arguments, the
// console's wide-character output, and byte-exact files and pipes. For the
// program's main thread: they set up and hold the process's own streams.
#pragma once

#ifdef _WIN32

#include <memory>
#include <string>
#include <vector>

#include "cli/io.h"

namespace varnolix::cli {

// Returns the arguments, program name first, as UTF-8.
std::vector<std::string> ArgumentsAsUtf8(int argc, wchar_t* argv[]);

// Puts standard input, output and error in binary mode: bytes pass as they
// are, with no \r added before \n.
void PrepareStandardStreams();

// Returns a sink for standard output (1) or error (2): the console's
// wide-character output when it is a console, so Chinese shows whatever the
// code page; otherwise the descriptor, as UTF-8 bytes.
std::unique_ptr<ByteSink> StandardSink(int fd);

}  // namespace varnolix::cli

#endif
