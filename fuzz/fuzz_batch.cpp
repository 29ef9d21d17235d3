// The whole batch path of varnolix-lookup on arbitrary multi-line input:
// one answer row per input row, valid UTF-8 out, whatever comes in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "answer/utf8.h"
#include "cli/tool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the output form and how the input is cut into reads.
    const bool json = (data[0] & 1) != 0;
    const std::size_t chunk = 1 + (data[0] >> 1);
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    varnolix::cli::StringSource in(input, chunk);
    varnolix::cli::StringSink out;
    varnolix::cli::StringSink err;
    std::vector<std::string_view> args = {"-"};
    if (json) {
        args.insert(args.begin(), "--json");
    }
    const int status = varnolix::cli::RunLookupTool(args, in, out, err, false);
    // A byte-order mark at the start is no part of any row.
    std::string_view text = input;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::size_t rows = 0;
    for (const char byte : text) {
        rows += byte == '\n' ? 1 : 0;
    }
    rows += (!text.empty() && text.back() != '\n') ? 1 : 0;
    std::size_t answers = 0;
    for (const char byte : out.text) {
        answers += byte == '\n' ? 1 : 0;
    }
    std::u16string decoded;
    if (answers != rows || status < 0 || status > 2 || !varnolix::DecodeUtf8(out.text, decoded) ||
        (!out.text.empty() && out.text.back() != '\n')) {
        std::abort();
    }
    return 0;
}
