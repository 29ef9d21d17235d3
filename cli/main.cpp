// varnolix-lookup: where Chinese licence plates come from, in a terminal.
#include <csignal>
#include <string_view>
#include <vector>

#include "cli/io.h"
#include "cli/tool.h"

int main(int argc, char* argv[]) {
#ifdef SIGPIPE
    // A closed pipe shows up as a failed write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    varnolix::cli::FdSource in(0);
    varnolix::cli::FdSink out(1);
    varnolix::cli::FdSink err(2);
    return varnolix::cli::RunLookupTool(args, in, out, err, varnolix::cli::IsTerminal(1));
}
