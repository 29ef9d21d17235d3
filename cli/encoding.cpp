#include "cli/encoding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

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

// Copies the run of ASCII bytes from `from` in `bytes` to `to`, and
// returns where it ends; `to` then points past the copy. ASCII is the same
// in GB18030 and UTF-8, so such a run needs no converter; it goes eight
// bytes at a time, and `to` needs room for eight more than the run.
std::size_t CopyAscii(std::string_view bytes, std::size_t from, char*& to) noexcept {
    constexpr std::uint64_t HighBits = 0x8080808080808080U;
    while (bytes.size() - from >= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + from, sizeof word);
        if ((word & HighBits) != 0) {
            break;
        }
        std::memcpy(to, &word, sizeof word);
        to += sizeof word;
        from += sizeof word;
    }
    for (; from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80; ++from) {
        *to++ = bytes[from];
    }
    return from;
}

// The UTF-8 of short runs of GB18030 sequences met before: a table's text
// repeats the same few names and places (a province, a car's make) on
// every row, and the system's converter costs far more per call than a
// look here. Each slot keeps the last run that hashed to it.
class RunMemo {
public:
    static constexpr std::size_t MaxRun = 16;    // bytes
    static constexpr std::size_t Utf8Room = 24;  // the most a run's UTF-8 takes

    // A run of at most MaxRun bytes, as this memo looks it up.
    struct Key {
        std::array<std::uint64_t, 2> words{};
        std::size_t size = 0;
        // Byte by byte, in registers: runs are a few bytes, and copying
        // them through memory stalls the loads that follow.
        explicit Key(std::string_view run) noexcept : size(run.size()) {
            for (std::size_t i = 0; i < size; ++i) {
                words[i / 8] |= std::uint64_t{static_cast<unsigned char>(run[i])} << (8 * (i % 8));
            }
        }
    };

    // The UTF-8 of `key`'s run, when it is here; else empty.
    [[nodiscard]] std::string_view Find(const Key& key) const noexcept {
        const Slot& slot = slots_[SlotOf(key)];
        if (slot.run == key.words && slot.runLength == key.size) {
            return {slot.utf8.data(), slot.utf8Length};
        }
        return {};
    }
    // Remembers that `key`'s run is `utf8`.
    void Keep(const Key& key, std::string_view utf8) noexcept {
        Slot& slot = slots_[SlotOf(key)];
        if (utf8.empty() || utf8.size() > slot.utf8.size()) {
            return;
        }
        slot.run = key.words;
        slot.runLength = static_cast<std::uint8_t>(key.size);
        std::memcpy(slot.utf8.data(), utf8.data(), utf8.size());
        slot.utf8Length = static_cast<std::uint8_t>(utf8.size());
    }

private:
    static constexpr unsigned SlotBits = 10;
    struct Slot {
        std::array<std::uint64_t, 2> run{};
        std::uint8_t runLength = 0;
        std::uint8_t utf8Length = 0;
        std::array<char, Utf8Room> utf8{};
    };
    static std::size_t SlotOf(const Key& key) noexcept {
        const std::uint64_t mixed = (key.words[0] ^ (key.words[1] * 0xff51afd7ed558ccdU) ^ key.size) * 0x9E3779B97F4A7C15U;
        return static_cast<std::size_t>(mixed >> (64U - SlotBits));
    }
    std::array<Slot, std::size_t{1} << SlotBits> slots_{};
};

#ifdef _WIN32
constexpr UINT Gb18030CodePage = 54936;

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
    RunMemo memo;
    std::string converted;
    std::u16string wide;

    // Appends the UTF-8 of `run` to `out`, with U+FFFD for each byte that
    // begins no GB18030 sequence; returns the offset of the first, or npos.
    std::size_t Convert(std::string_view run, std::string& out) {
        if (SystemDecode(run, wide)) {
            AppendUtf8(out, wide);
            return std::string_view::npos;
        }
        // Some byte is wrong: sequence by sequence, to say which and go on.
        std::size_t first = std::string_view::npos;
        for (std::size_t i = 0; i < run.size();) {
            const std::size_t length = SequenceLength(run.substr(i));
            if (length > 0 && SystemDecode(run.substr(i, length), wide)) {
                AppendUtf8(out, wide);
                i += length;
                continue;
            }
            out += Replacement;
            first = std::min(first, i);
            ++i;
        }
        return first;
    }
};

Gb18030Decoder::Gb18030Decoder() : state_(std::make_unique<State>()) {}
Gb18030Decoder::~Gb18030Decoder() = default;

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
    RunMemo memo;
    std::string converted;
    Converter converter{"UTF-8", "GB18030"};

    // Appends the UTF-8 of `run` to `out`, with U+FFFD for each byte that
    // begins no GB18030 sequence; returns the offset of the first, or npos.
    std::size_t Convert(std::string_view run, std::string& out) { return converter.Convert(run, out, Replacement); }
};

Gb18030Decoder::Gb18030Decoder() : state_(std::make_unique<State>()) {}
Gb18030Decoder::~Gb18030Decoder() = default;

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

std::size_t Gb18030Decoder::Decode(std::string_view bytes, std::string& out) {
    // Written in place, in room for the most a byte can become: U+FFFD's
    // three bytes, and a memo's whole slot copied at once.
    const std::size_t made = out.size();
    out.resize(made + (3 * bytes.size()) + RunMemo::Utf8Room);
    char* to = out.data() + made;
    std::string& converted = state_->converted;
    std::size_t first = std::string_view::npos;
    for (std::size_t at = 0; at < bytes.size();) {
        at = CopyAscii(bytes, at, to);
        if (at == bytes.size()) {
            break;
        }
        // The run of whole sequences from here, or the one byte here that
        // begins none, for the converter to answer U+FFFD and name.
        std::size_t end = at;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
            const std::size_t length = SequenceLength(bytes.substr(end));
            if (length == 0) {
                end += end == at ? 1 : 0;
                break;
            }
            end += length;
        }
        const std::string_view run = bytes.substr(at, end - at);
        at = end;
        std::optional<RunMemo::Key> key;
        if (run.size() <= RunMemo::MaxRun) {
            key.emplace(run);
            const std::string_view known = state_->memo.Find(*key);
            if (!known.empty()) {
                std::memcpy(to, known.data(), RunMemo::Utf8Room);
                to += known.size();
                continue;
            }
        }
        converted.clear();
        const std::size_t bad = state_->Convert(run, converted);
        // Room for the rest as before, should a converter ever give more.
        const std::size_t written = static_cast<std::size_t>(to - out.data());
        const std::size_t needed = written + converted.size() + (3 * (bytes.size() - at)) + RunMemo::Utf8Room;
        if (needed > out.size()) {
            out.resize(needed);
            to = out.data() + written;
        }
        std::memcpy(to, converted.data(), converted.size());
        to += converted.size();
        if (bad != std::string_view::npos) {
            first = std::min(first, end - run.size() + bad);
        } else if (key) {
            state_->memo.Keep(*key, converted);
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return first;
}

}  // namespace varnolix::cli
