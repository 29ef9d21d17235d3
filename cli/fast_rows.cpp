#include "cli/fast_rows.h"

#include <algorithm>
#include <cstring>

#include "cli/utf8.h"
#include "lookup/plate_number.h"

namespace varnolix::cli {
namespace {

// What a JSON row holds before its input.
constexpr std::string_view JsonHead = R"({"input":")";

// Byte classes: what a byte can be in the rest of a common plate number.
enum : std::uint8_t {
    Other = 0,
    Digit = 1,      // 0–9
    Letter = 2,     // A–Z and a–z other than I and O, which no serial holds
    Separator = 4,  // space, hyphen, full stop
    Lead = 8,       // the first byte of a middle dot (C2 B7)
    Trail = 16,     // its second byte
};

constexpr std::array<std::uint8_t, 256> Classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = '0'; c <= '9'; ++c) {
        classes[static_cast<std::size_t>(c)] = Digit;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        if (c != 'I' && c != 'O') {
            classes[static_cast<std::size_t>(c)] = Letter;
            classes[static_cast<std::size_t>(c) + 32] = Letter;
        }
    }
    for (const char c : {' ', '-', '.'}) {
        classes[static_cast<std::size_t>(static_cast<unsigned char>(c))] = Separator;
    }
    classes[0xC2] = Lead;
    classes[0xB7] = Trail;
    return classes;
}();

// Copies `size` bytes, from one to two Words' worth, as two Words that
// overlap in the middle.
template <typename Word>
void CopyEnds(char* to, const char* from, std::size_t size) noexcept {
    Word first{};
    Word last{};
    std::memcpy(&first, from, sizeof(Word));
    std::memcpy(&last, from + size - sizeof(Word), sizeof(Word));
    std::memcpy(to, &first, sizeof(Word));
    std::memcpy(to + size - sizeof(Word), &last, sizeof(Word));
}

// Copies `size` bytes, reading and writing no byte outside them, without a
// call for the short sizes rows have.
void CopyShort(char* to, const char* from, std::size_t size) noexcept {
    if (size >= 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        CopyEnds<std::uint64_t>(to, from, size);
    } else if (size >= 4) {
        CopyEnds<std::uint32_t>(to, from, size);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            to[i] = from[i];
        }
    }
}

constexpr char Fold(char c) noexcept {
    const bool lower = static_cast<unsigned char>(c - 'a') < 26U;
    return static_cast<char>(c - (lower ? 32 : 0));
}

bool IsAsciiLetter(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether six serial units are a new-energy plate's: D or F, a letter or
// digit, four digits; or five digits, then D or F.
bool IsNewEnergy(const std::array<char, 6>& serial, const std::array<std::uint8_t, 6>& classes) noexcept {
    const bool lastFourDigits = (classes[2] & classes[3] & classes[4] & classes[5] & Digit) != 0;
    if ((serial[0] == 'D' || serial[0] == 'F') && lastFourDigits) {
        return true;
    }
    const bool firstFiveDigits = (classes[0] & classes[1] & classes[2] & classes[3] & classes[4] & Digit) != 0;
    return firstFiveDigits && (serial[5] == 'D' || serial[5] == 'F');
}

bool IsAsciiDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Whether `row` is ASCII letters and digits alone: it needs no decoding, and
// is echoed as it is in both forms.
bool IsAsciiAlnum(std::string_view row) noexcept {
    for (const char c : row) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

FastRows::FastRows(const AnswerBook& book) : book_(book), index_(book.Index()) {
    const std::size_t slots = index_.Entries().size();
    status_.resize(slots);
    plainTails_.resize(slots);
    jsonTails_.resize(slots);
}

RowAnswer FastRows::Sample(std::string_view sample, Tail& plain, Tail& json) {
    const RowAnswer answer = AnswerRow(sample, book_, scratch_);
    std::string row;
    // The tail begins where the echo of the input ends: at the first tab of
    // a plain row, at the closing quote of a JSON row's input (samples hold
    // neither).
    const auto keep = [&](std::size_t head, std::string& tails) {
        // The tails end in Slack bytes of padding, which Write may read.
        tails.resize(tails.size() - std::min(tails.size(), Slack));
        const Tail tail{static_cast<std::uint32_t>(tails.size()), static_cast<std::uint32_t>(row.size() - head)};
        tails.append(row, head);
        tails.append(Slack, '\0');
        return tail;
    };
    AppendPlainRow(row, sample, answer);
    plain = keep(row.find('\t'), tails_[0]);
    row.clear();
    AppendJsonRow(row, sample, answer);
    json = keep(row.find('"', JsonHead.size()), tails_[1]);
    return answer;
}

void FastRows::Make(std::size_t slot) {
    // A sample of each shape; every row of that shape shares its tail.
    constexpr std::array<std::string_view, Shapes> serials = {"12345", "D12345", "1234", ""};
    std::string sample;
    for (std::size_t shape = 0; shape < Shapes; ++shape) {
        sample.clear();
        AppendUtf8(sample, index_.Entries()[slot].prefix);
        sample += serials[shape];
        status_[slot] = Sample(sample, plainTails_[slot][shape], jsonTails_[slot][shape]).status;
    }
}

char* FastRows::Begin(RowWriter& out, bool json, std::size_t echoRoom, std::size_t tailSize) {
    char* const begin = out.Room(JsonHead.size() + echoRoom + tailSize + Slack);
    if (json) {
        std::memcpy(begin, JsonHead.data(), JsonHead.size());
    }
    return begin;
}

void FastRows::End(RowWriter& out, const char* begin, char* to, std::string_view tail) {
    // The tail goes in whole blocks, which may read into the tails' padding
    // and write into the writer's room beyond the row, which the next row
    // overwrites: rows are short and many, and this spares a call per row.
    for (std::size_t i = 0; i < tail.size(); i += Slack) {
        std::memcpy(to + i, tail.data() + i, Slack);
    }
    out.Wrote(static_cast<std::size_t>(to - begin) + tail.size());
}

void FastRows::Write(RowWriter& out, bool json, std::string_view row, std::string_view tail) {
    char* const begin = Begin(out, json, row.size(), tail.size());
    char* const to = begin + (json ? JsonHead.size() : 0);
    CopyShort(to, row.data(), row.size());
    End(out, begin, to + row.size(), tail);
}

bool FastRows::Invalid(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error,
                       Fault fault) {
    if (faultErrors_[fault].empty()) {
        // A sample of each fault: every row with it shares its tail.
        constexpr std::array<std::string_view, Faults> samples = {"", "X", "\xFF", ""};
        const std::string overlong(MaxRowBytes + 1, 'a');
        faultErrors_[fault] = Sample(fault == Overlong ? std::string_view(overlong) : samples[fault],
                                     faultTails_[fault][0], faultTails_[fault][1])
                                  .error;
    }
    const std::string_view tail = TextOf(faultTails_[fault][json ? 1 : 0], json);
    if (fault == Empty || fault == NoProvince) {
        Write(out, json, row, tail);  // echoed as it is
    } else {
        // Shown as the general path shows it: each invalid sequence as
        // U+FFFD, an over-long row cut, with an ellipsis. Not for rows that
        // show a control character, quote or backslash, which each form
        // shows in its own way.
        constexpr std::string_view Ellipsis = "…";
        // Each unit shown takes at most three bytes, as does each byte read.
        const std::size_t units = fault == Overlong ? EchoLimit : row.size();
        char* const begin = Begin(out, json, 3 * units + Ellipsis.size(), tail.size());
        char* to = begin + (json ? JsonHead.size() : 0);
        const LossyCopy copy = CopyUtf8Lossy(row, units, to);
        if (!copy.plain || (fault == BadUtf8 && copy.valid)) {
            return false;  // nothing is counted as written
        }
        to += copy.size;
        if (fault == Overlong) {
            std::memcpy(to, Ellipsis.data(), Ellipsis.size());
            to += Ellipsis.size();
        }
        End(out, begin, to, tail);
    }
    status = Status::Invalid;
    error = faultErrors_[fault];
    return true;
}

FastRows::Shape FastRows::ShapeOf(std::string_view rest) noexcept {
    std::array<char, 6> serial{};  // the first six serial units, folded
    std::array<std::uint8_t, 6> classes{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::uint8_t kind = Classes[static_cast<unsigned char>(rest[i])];
        if ((kind & (Digit | Letter)) != 0) {
            if (count < serial.size()) {
                serial[count] = Fold(rest[i]);
                classes[count] = kind;
            }
            ++count;
        } else if (kind == Lead && i + 1 < rest.size() && Classes[static_cast<unsigned char>(rest[i + 1])] == Trail) {
            ++i;  // a middle dot
        } else if (kind != Separator) {
            return Shapes;
        }
    }
    if (count == 0) {
        return Bare;
    }
    if (count == 5) {
        return Regular;
    }
    return count == 6 && IsNewEnergy(serial, classes) ? NewEnergy : NoShape;
}

bool FastRows::Append(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error) {
    if (row.size() > MaxRowBytes) {
        return Invalid(out, row, json, status, error, Overlong);
    }
    // The common shape first: a three-byte abbreviation and an ASCII letter.
    if (row.size() >= 4) {
        const auto b0 = static_cast<unsigned char>(row[0]);
        const auto b1 = static_cast<unsigned char>(row[1]);
        const auto b2 = static_cast<unsigned char>(row[2]);
        if ((b0 & 0xF0U) == 0xE0U && (b1 & 0xC0U) == 0x80U && (b2 & 0xC0U) == 0x80U && IsAsciiLetter(row[3])) {
            const auto abbreviation =
                static_cast<char16_t>(((b0 & 0x0FU) << 12U) | ((b1 & 0x3FU) << 6U) | (b2 & 0x3FU));
            const std::size_t slot = index_.SlotOf(abbreviation, static_cast<char16_t>(row[3]));
            const Shape shape = slot == std::string::npos ? Shapes : ShapeOf(row.substr(4));
            if (shape != Shapes) {
                // Each row touches the one tail it needs: a tail not yet made is empty.
                const std::vector<std::array<Tail, Shapes>>& tails = json ? jsonTails_ : plainTails_;
                if (tails[slot][shape].size == 0) {
                    Make(slot);
                }
                Write(out, json, row, TextOf(tails[slot][shape], json));
                status = status_[slot];
                return true;
            }
        }
    }
    if (row.empty()) {
        return Invalid(out, row, json, status, error, Empty);
    }
    if (IsAsciiAlnum(row)) {
        // The grammar says whether it is another issuer's plate.
        scratch_.assign(row.begin(), row.end());
        if (ParsePlateNumber(scratch_, index_).error == PlateError::NoProvince) {
            return Invalid(out, row, json, status, error, NoProvince);
        }
        return false;
    }
    // Any other row that is not UTF-8 is answered here too; the rest go the
    // general way.
    return Invalid(out, row, json, status, error, BadUtf8);
}

}  // namespace varnolix::cli
