// The Windows side of varnolix-lookup's streams: UTF-16 arguments, the
// console's wide-character input and output, and byte-exact files and
// pipes. How text crosses the console's edge (ConsoleInput,
// WriteConsolePieces) is plain code built on every system, so that it is
// tested natively too; those objects belong to one stream on one thread.
// The rest is Windows only, for the program's main thread: it sets up and
// holds the process's own streams.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <memory>
#include <vector>

#include "cli/io.h"
#endif

namespace varnolix::cli {

// What a console gives, read by read in UTF-16, as the UTF-8 bytes the tool
// reads from a file: a surrogate pair that two reads split is joined, a lone
// surrogate is written as the tool writes one (U+FFFD). Ctrl+Z at the start
// of a line ends the input there, as a Windows console's reader ends it.
class ConsoleInput {
public:
    // Appends to `out` what `units`, the next read, holds, keeping a high
    // surrogate at its end for the next read. Returns false once the input
    // has ended: nothing of `units` from the Ctrl+Z on is kept.
    bool Add(std::u16string_view units, std::string& out);
    // Ends the input: appends what is kept from the last read.
    void Finish(std::string& out);

    [[nodiscard]] bool Ended() const noexcept { return ended_; }

private:
    char16_t high_ = 0;  // the first half of a pair the next read may end
    bool lineStart_ = true;
    bool ended_ = false;
};

// The most UTF-8 bytes a console is given in one write.
inline constexpr std::size_t ConsolePieceBytes = 1 << 14;

// Writes `bytes` as UTF-16 through `write`, which writes one piece whole
// (or returns false), in pieces of at most `pieceBytes` (4 or more) bytes
// each. A piece ends only between two characters: no UTF-8 sequence and no
// surrogate pair is split, and each invalid byte is read as U+FFFD as the
// whole text would be. Returns false as soon as a write fails.
bool WriteConsolePieces(std::string_view bytes, std::size_t pieceBytes,
                        const std::function<bool(std::u16string_view)>& write);

#ifdef _WIN32

// Returns the arguments, program name first, as UTF-8.
std::vector<std::string> ArgumentsAsUtf8(int argc, wchar_t* argv[]);

// Puts standard input, output and error in binary mode: bytes pass as they
// are, with no \r added before \n.
void PrepareStandardStreams();

// Returns a source for standard input: the console's wide-character input
// when it is a console, so Chinese typed in any code page reads as typed;
// otherwise the descriptor's bytes as they are.
std::unique_ptr<ByteSource> StandardSource();

// Returns a sink for standard output (1) or error (2): the console's
// wide-character output when it is a console, so Chinese shows whatever the
// code page; otherwise the descriptor, as UTF-8 bytes.
std::unique_ptr<ByteSink> StandardSink(int fd);

#endif

}  // namespace varnolix::cli
