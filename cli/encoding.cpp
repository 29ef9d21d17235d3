#include "cli/encoding.h"

#include <algorithm>
#include <cerrno>

#include "answer/utf8.h"
#include "lookup/ascii.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace varnolix::cli {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// How many bytes of the end of `text` are the start of a UTF-8 sequence
// that goes on beyond it: a write cut there keeps them for the next.
std::size_t CutSequence(std::string_view text) noexcept {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0U) != 0x80U) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

#ifdef _WIN32
constexpr UINT Gb18030CodePage = 54936;

// The length of the GB18030 sequence that `bytes` begins with, by the
// encoding's byte ranges, or 0 when none begins there.
std::size_t SequenceLength(std::string_view bytes) noexcept {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0) < 0x80) {
        return 1;
    }
    if (at(0) == 0x80 || at(0) == 0xFF || bytes.size() < 2) {
        return 0;
    }
    if ((at(1) >= 0x40 && at(1) <= 0x7E) || (at(1) >= 0x80 && at(1) <= 0xFE)) {
        return 2;
    }
    if (at(1) >= 0x30 && at(1) <= 0x39 && bytes.size() >= 4 && at(2) >= 0x81 && at(2) <= 0xFE && at(3) >= 0x30 &&
        at(3) <= 0x39) {
        return 4;
    }
    return 0;
}

// Appends `bytes` converted by the system to `out`; false when the system
// refuses them.
bool SystemDecode(std::string_view bytes, std::u16string& wide) {
    wide.resize(bytes.size());
    const int made =
        MultiByteToWideChar(Gb18030CodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
    wide.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    return made > 0 || bytes.empty();
}
#endif

}  // namespace

std::optional<Encoding> EncodingNamed(std::string_view name) noexcept {
    std::string folded;
    for (const char c : name) {
        folded += static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    }
    if (folded == "UTF-8" || folded == "UTF8") {
        return Encoding::Utf8;
    }
    if (folded == "GB18030" || folded == "GBK" || folded == "GB2312") {
        return Encoding::Gb18030;
    }
    return std::nullopt;
}

#ifdef _WIN32

bool EncodingAvailable(Encoding encoding) noexcept {
    return encoding == Encoding::Utf8 || IsValidCodePage(Gb18030CodePage) != 0;
}

struct Gb18030Decoder::State {
    std::u16string wide;
};

Gb18030Decoder::Gb18030Decoder() : state_(std::make_unique<State>()) {}
Gb18030Decoder::~Gb18030Decoder() = default;

std::size_t Gb18030Decoder::Decode(std::string_view bytes, std::string& out) {
    if (SystemDecode(bytes, state_->wide)) {
        AppendUtf8(out, state_->wide);
        return std::string_view::npos;
    }
    // Some byte is wrong: sequence by sequence, to say which and go on.
    std::size_t first = std::string_view::npos;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = SequenceLength(bytes.substr(i));
        if (length > 0 && SystemDecode(bytes.substr(i, length), state_->wide)) {
            AppendUtf8(out, state_->wide);
            i += length;
            continue;
        }
        out += Replacement;
        first = std::min(first, i);
        ++i;
    }
    return first;
}

struct Gb18030Sink::State {
    std::string pending;
};

Gb18030Sink::Gb18030Sink(ByteSink& sink) : sink_(sink), state_(std::make_unique<State>()) {}
Gb18030Sink::~Gb18030Sink() = default;

bool Gb18030Sink::Write(std::string_view bytes) {
    std::string& pending = state_->pending;
    pending.append(bytes);
    const std::size_t cut = CutSequence(pending);
    const std::u16string wide = DecodeUtf8Lossy(std::string_view(pending).substr(0, pending.size() - cut));
    pending.erase(0, pending.size() - cut);
    converted_.resize(wide.size() * 4);
    const int made = WideCharToMultiByte(Gb18030CodePage, 0, reinterpret_cast<const wchar_t*>(wide.data()),
                                         static_cast<int>(wide.size()), converted_.data(),
                                         static_cast<int>(converted_.size()), nullptr, nullptr);
    converted_.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    return sink_.Write(converted_);
}

#else

namespace {

// An iconv descriptor from one encoding to another.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != Invalid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    Converter(Converter&&) = delete;
    Converter& operator=(Converter&&) = delete;

    // Appends the conversion of `bytes` to `out`, with `replacement` for
    // each byte that cannot be converted. Returns the offset of the first
    // such byte, or npos.
    std::size_t Convert(std::string_view bytes, std::string& out, std::string_view replacement) {
        std::size_t first = std::string_view::npos;
        // iconv's parameter is not const, but it only reads through it.
        char* in = const_cast<char*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
        std::size_t left = bytes.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (left > 0) {
            const std::size_t done = out.size();
            out.resize(done + (4 * left) + 16);
            char* to = out.data() + done;
            std::size_t room = out.size() - done;
            const std::size_t result = iconv(cd_, &in, &left, &to, &room);
            out.resize(out.size() - room);
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ, or a cut sequence at the very end of the input.
            first = std::min(first, bytes.size() - left);
            out += replacement;
            ++in;
            --left;
        }
        return first;
    }

private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }  // NOLINT: iconv's own error value
    iconv_t cd_;
};

}  // namespace

bool EncodingAvailable(Encoding encoding) noexcept {
    if (encoding == Encoding::Utf8) {
        return true;
    }
    const iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT: iconv's own error value
        return false;
    }
    iconv_close(cd);
    return true;
}

struct Gb18030Decoder::State {
    Converter converter{"UTF-8", "GB18030"};
};

Gb18030Decoder::Gb18030Decoder() : state_(std::make_unique<State>()) {}
Gb18030Decoder::~Gb18030Decoder() = default;

std::size_t Gb18030Decoder::Decode(std::string_view bytes, std::string& out) {
    return state_->converter.Convert(bytes, out, Replacement);
}

struct Gb18030Sink::State {
    Converter converter{"GB18030", "UTF-8"};
    std::string pending;
};

Gb18030Sink::Gb18030Sink(ByteSink& sink) : sink_(sink), state_(std::make_unique<State>()) {}
Gb18030Sink::~Gb18030Sink() = default;

bool Gb18030Sink::Write(std::string_view bytes) {
    constexpr std::string_view ReplacementGb18030 = "\x84\x31\xA4\x37";  // U+FFFD
    std::string& pending = state_->pending;
    pending.append(bytes);
    const std::size_t cut = CutSequence(pending);
    converted_.clear();
    state_->converter.Convert(std::string_view(pending).substr(0, pending.size() - cut), converted_,
                              ReplacementGb18030);
    pending.erase(0, pending.size() - cut);
    return sink_.Write(converted_);
}

#endif

}  // namespace varnolix::cli
