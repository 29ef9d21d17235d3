#include "cli/windows_console.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "answer/utf8.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace varnolix::cli {
namespace {

constexpr char16_t EndOfInput = 0x1A;  // Ctrl+Z

bool IsHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsContinuation(char byte) noexcept {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// Returns how many bytes at the start of `bytes` make the next piece of at
// most `limit` (4 or more) bytes. A byte that is not a continuation byte
// starts a character, or is read as U+FFFD by itself, so a piece may end
// before it. Four continuation bytes in a row cannot all belong to one
// sequence, so the byte after them starts a character or is a U+FFFD of its
// own too.
std::size_t PieceLength(std::string_view bytes, std::size_t limit) noexcept {
    if (bytes.size() <= limit) {
        return bytes.size();
    }
    for (std::size_t end = limit; end > 0 && end + 3 >= limit; --end) {
        if (!IsContinuation(bytes[end])) {
            return end;
        }
    }
    return limit;
}

}  // namespace

bool ConsoleInput::Add(std::u16string_view units, std::string& out) {
    if (ended_) {
        return false;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == EndOfInput && lineStart_) {
            units = units.substr(0, i);
            ended_ = true;
            break;
        }
        lineStart_ = units[i] == u'\n';
    }
    std::u16string text;
    text.reserve(units.size() + 1);
    if (high_ != 0) {
        text.push_back(high_);
        high_ = 0;
    }
    text.append(units);
    if (!ended_ && !text.empty() && IsHighSurrogate(text.back())) {
        high_ = text.back();
        text.pop_back();
    }
    AppendUtf8(out, text);
    return !ended_;
}

void ConsoleInput::Finish(std::string& out) {
    ended_ = true;
    if (high_ != 0) {
        AppendUtf8(out, std::u16string_view(&high_, 1));
        high_ = 0;
    }
}

bool WriteConsolePieces(std::string_view bytes, std::size_t pieceBytes,
                        const std::function<bool(std::u16string_view)>& write) {
    while (!bytes.empty()) {
        const std::size_t length = PieceLength(bytes, pieceBytes);
        if (!write(DecodeUtf8Lossy(bytes.substr(0, length)))) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

#ifdef _WIN32
namespace {

class ConsoleSource final : public ByteSource {
public:
    explicit ConsoleSource(HANDLE console) : console_(console) {}

    std::ptrdiff_t Read(char* buffer, std::size_t size) override {
        while (ready_.size() == taken_ && !input_.Ended()) {
            ready_.clear();
            taken_ = 0;
            wchar_t units[4096];
            DWORD got = 0;
            if (!ReadConsoleW(console_, units, static_cast<DWORD>(std::size(units)), &got, nullptr)) {
                // Ctrl+C breaks off a read; the program goes on if it lives.
                if (GetLastError() == ERROR_OPERATION_ABORTED) {
                    continue;
                }
                return -1;
            }
            // Nothing read, with no fault: the console has no more to give.
            if (got == 0 || !input_.Add(std::u16string_view(reinterpret_cast<const char16_t*>(units), got), ready_)) {
                input_.Finish(ready_);
            }
        }
        const std::size_t count = std::min(size, ready_.size() - taken_);
        std::memcpy(buffer, ready_.data() + taken_, count);
        taken_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    HANDLE console_;
    ConsoleInput input_;
    std::string ready_;  // UTF-8 read from the console, not yet taken
    std::size_t taken_ = 0;
};

class ConsoleSink final : public ByteSink {
public:
    explicit ConsoleSink(HANDLE console) : console_(console) {}

    // Rows arrive whole; pieces end between characters.
    bool Write(std::string_view bytes) override {
        return WriteConsolePieces(bytes, ConsolePieceBytes, [this](std::u16string_view text) {
            while (!text.empty()) {
                DWORD written = 0;
                if (!WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
                    written == 0) {
                    return false;
                }
                text.remove_prefix(std::min<std::size_t>(written, text.size()));
            }
            return true;
        });
    }

private:
    HANDLE console_;
};

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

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

std::unique_ptr<ByteSource> StandardSource() {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (IsConsole(handle)) {
        return std::make_unique<ConsoleSource>(handle);
    }
    return std::make_unique<FdSource>(0);
}

std::unique_ptr<ByteSink> StandardSink(int fd) {
    const HANDLE handle = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (IsConsole(handle)) {
        return std::make_unique<ConsoleSink>(handle);
    }
    return std::make_unique<FdSink>(fd);
}

#endif

}  // namespace varnolix::cli
