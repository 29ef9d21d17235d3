#ifdef _WIN32

#include "cli/windows_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "answer/utf8.h"

namespace varnolix::cli {
namespace {

class ConsoleSink final : public ByteSink {
public:
    explicit ConsoleSink(HANDLE console) : console_(console) {}

    // Rows arrive whole, so no UTF-8 sequence is split between writes.
    bool Write(std::string_view bytes) override {
        const std::u16string text = DecodeUtf8Lossy(bytes);
        std::size_t done = 0;
        while (done < text.size()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 14));
            if (!WriteConsoleW(console_, text.data() + done, chunk, &written, nullptr) || written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

private:
    HANDLE console_;
};

}  // namespace

std::vector<std::string> ArgumentsAsUtf8(int argc, wchar_t* argv[]) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.push_back(ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(arg.data()), arg.size())));
    }
    return args;
}

void PrepareStandardStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
}

std::unique_ptr<ByteSink> StandardSink(int fd) {
    const HANDLE handle = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        return std::make_unique<ConsoleSink>(handle);
    }
    return std::make_unique<FdSink>(fd);
}

}  // namespace varnolix::cli

#endif
