// varnolix-lookup: where Chinese licence plates come from, in a terminal.
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "cli/io.h"
#include "cli/tool.h"

#ifdef _WIN32
#include "cli/windows_console.h"

// Arguments arrive as UTF-16 from the system, never through the ANSI code
// page, and so does what is typed into a console, so 粤B12345 typed in any
// console is read as typed.
int wmain(int argc, wchar_t* argv[]) {
    const std::vector<std::string> utf8 = varnolix::cli::ArgumentsAsUtf8(argc, argv);
    const std::vector<std::string_view> args(utf8.begin() + 1, utf8.end());
    varnolix::cli::PrepareStandardStreams();
    const auto in = varnolix::cli::StandardSource();
    const auto out = varnolix::cli::StandardSink(1);
    const auto err = varnolix::cli::StandardSink(2);
    return varnolix::cli::RunLookupTool(args, *in, *out, *err, varnolix::cli::IsTerminal(1),
                                        varnolix::cli::IsTerminal(2));
}
#else
int main(int argc, char* argv[]) {
    // A closed pipe shows up as a failed write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    varnolix::cli::FdSource in(0);
    varnolix::cli::FdSink out(1);
    varnolix::cli::FdSink err(2);
    return varnolix::cli::RunLookupTool(args, in, out, err, varnolix::cli::IsTerminal(1), varnolix::cli::IsTerminal(2));
}
#endif
