// varnolix-lookup: the plate lookups from a terminal, for scripts and batches.
#pragma once

#include <span>
#include <string_view>

#include "cli/io.h"

namespace varnolix::cli {

// Exit statuses.
inline constexpr int ExitFound = 0;        // every plate was found
inline constexpr int ExitNotFound = 1;     // some plate was not found, or invalid
inline constexpr int ExitUsage = 2;        // the tool was called wrongly
inline constexpr int ExitInputOutput = 3;  // an input could not be read or the output not written

// Runs the tool with `args` (without the program name), reading batches from
// `in` and writing answers to `out` and errors to `err`, all as UTF-8.
// `interactive` flushes every answer row as soon as it is made;
// `errIsTerminal` adds a summary of what was read to `err`. Returns the
// exit status. Runs may go on at once on several threads, each with its own
// streams.
int RunLookupTool(std::span<const std::string_view> args, ByteSource& in, ByteSink& out, ByteSink& err,
                  bool interactive, bool errIsTerminal = false);

}  // namespace varnolix::cli
