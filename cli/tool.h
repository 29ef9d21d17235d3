// varnolix-lookup: the plate lookups from a terminal, for scripts and batches.
#pragma once

#include <span>
#include <string_view>

#include "cli/io.h"

namespace varnolix::cli {

// Exit statuses.
inline constexpr int ExitFound = 0;         // every input was found
inline constexpr int ExitNotFound = 1;      // something was not found
inline constexpr int ExitInvalid = 2;       // a usage error or an invalid input
inline constexpr int ExitOutputFailed = 3;  // the output could not be written

// Runs the tool with `args` (without the program name), reading batches from
// `in` and writing answers to `out` and errors to `err`, all as UTF-8.
// `interactive` flushes every answer row as soon as it is made. Returns the
// exit status. Runs may go on at once on several threads, each with its own
// streams.
int RunLookupTool(std::span<const std::string_view> args, ByteSource& in, ByteSink& out, ByteSink& err,
                  bool interactive);

}  // namespace varnolix::cli
