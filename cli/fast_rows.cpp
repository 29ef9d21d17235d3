#include "cli/fast_rows.h"

#include <cstring>

#include "cli/utf8.h"

namespace varnolix::cli {
namespace {

// Byte classes: what a byte can be in the rest of a common plate number.
enum : std::uint8_t {
    Other = 0,
    Digit = 1,      // 0–9
    Letter = 2,     // A–Z and a–z other than I and O, which no serial holds
    Separator = 4,  // space, hyphen, full stop
    Lead = 8,       // the first byte of a middle dot (C2 B7)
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
    return classes;
}();

constexpr char Fold(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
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

// Whether `row` is ASCII letters and digits alone and none of the other
// issuers' plates written so (WJ and five more; two letters and five
// digits): no plate number at all, for want of a province.
bool IsNoProvince(std::string_view row) noexcept {
    for (const char c : row) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) {
            return false;
        }
    }
    if (row.size() >= 2 && Fold(row[0]) == 'W' && Fold(row[1]) == 'J') {
        return false;
    }
    const bool military = row.size() == 7 && IsAsciiLetter(row[0]) && IsAsciiLetter(row[1]) && IsAsciiDigit(row[2]) &&
                          IsAsciiDigit(row[3]) && IsAsciiDigit(row[4]) && IsAsciiDigit(row[5]) && IsAsciiDigit(row[6]);
    return !military;
}

}  // namespace

FastRows::FastRows(const AnswerBook& book) : book_(book), index_(book.Index()) {
    const std::size_t slots = index_.Entries().size();
    made_.resize(slots);
    status_.resize(slots);
    plainTails_.resize(slots);
    jsonTails_.resize(slots);
}

void FastRows::Make(std::size_t slot) {
    const PrefixEntry& entry = index_.Entries()[slot];
    // A sample of each shape, answered by the general path; its row is the
    // sample followed by the tail every row of that shape shares.
    constexpr std::array<std::string_view, Shapes> serials = {"12345", "D12345", "1234", ""};
    std::string sample;
    std::string row;
    const auto keep = [&](std::size_t head) {
        const Tail tail{static_cast<std::uint32_t>(tails_.size()), static_cast<std::uint32_t>(row.size() - head)};
        tails_.append(row, head);
        return tail;
    };
    for (std::size_t shape = 0; shape < Shapes; ++shape) {
        sample.clear();
        AppendUtf8(sample, entry.prefix);
        sample += serials[shape];
        const RowAnswer answer = AnswerRow(sample, book_, scratch_);
        row.clear();
        AppendPlainRow(row, sample, answer);
        plainTails_[slot][shape] = keep(sample.size());
        row.clear();
        AppendJsonRow(row, sample, answer);
        jsonTails_[slot][shape] = keep(sample.size() + std::string_view(R"({"input":")").size());
        status_[slot] = answer.status;
    }
    made_[slot] = 1;
}

void FastRows::Write(RowWriter& out, std::string_view head, std::string_view row, std::string_view tail) {
    const std::size_t size = head.size() + row.size() + tail.size();
    char* to = out.Room(size);
    // An empty part may have no storage at all: copy only what there is.
    for (const std::string_view part : {head, row, tail}) {
        if (!part.empty()) {
            std::memcpy(to, part.data(), part.size());
            to += part.size();
        }
    }
    out.Wrote(size);
}

bool FastRows::Invalid(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error,
                       std::size_t kind) {
    if (invalidErrors_[kind].empty()) {
        const std::string_view sample = kind == 0 ? "" : "X";
        const RowAnswer answer = AnswerRow(sample, book_, scratch_);
        std::string text;
        AppendPlainRow(text, sample, answer);
        const Tail plain{static_cast<std::uint32_t>(tails_.size()),
                         static_cast<std::uint32_t>(text.size() - sample.size())};
        tails_.append(text, sample.size());
        text.clear();
        AppendJsonRow(text, sample, answer);
        const std::size_t head = std::string_view(R"({"input":")").size() + sample.size();
        const Tail jsonTail{static_cast<std::uint32_t>(tails_.size()), static_cast<std::uint32_t>(text.size() - head)};
        tails_.append(text, head);
        invalidTails_[kind] = {plain, jsonTail};
        invalidErrors_[kind] = answer.error;
    }
    Write(out, json ? std::string_view(R"({"input":")") : std::string_view(), row,
          TextOf(invalidTails_[kind][json ? 1 : 0]));
    status = Status::Invalid;
    error = invalidErrors_[kind];
    return true;
}

bool FastRows::Append(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error) {
    if (row.empty()) {
        return Invalid(out, row, json, status, error, 0);
    }
    if (row.size() <= MaxRowBytes && IsNoProvince(row)) {
        return Invalid(out, row, json, status, error, 1);
    }
    // A three-byte abbreviation and an ASCII letter; no plate number is
    // longer than the longest row read whole.
    if (row.size() < 4 || row.size() > MaxRowBytes) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(row[0]);
    const auto b1 = static_cast<unsigned char>(row[1]);
    const auto b2 = static_cast<unsigned char>(row[2]);
    if ((b0 & 0xF0U) != 0xE0U || (b1 & 0xC0U) != 0x80U || (b2 & 0xC0U) != 0x80U || !IsAsciiLetter(row[3])) {
        return false;
    }
    const auto abbreviation = static_cast<char16_t>(((b0 & 0x0FU) << 12U) | ((b1 & 0x3FU) << 6U) | (b2 & 0x3FU));
    const std::size_t slot = index_.SlotOf(abbreviation, static_cast<char16_t>(row[3]));
    if (slot == std::string::npos) {
        return false;
    }
    std::array<char, 6> serial{};
    std::array<std::uint8_t, 6> classes{};
    std::size_t count = 0;
    for (std::size_t i = 4; i < row.size(); ++i) {
        const std::uint8_t kind = Classes[static_cast<unsigned char>(row[i])];
        if ((kind & (Digit | Letter)) != 0) {
            if (count < serial.size()) {
                serial[count] = Fold(row[i]);
                classes[count] = kind;
            }
            ++count;
        } else if (kind == Lead && i + 1 < row.size() && static_cast<unsigned char>(row[i + 1]) == 0xB7U) {
            ++i;  // a middle dot
        } else if (kind != Separator) {
            return false;
        }
    }
    Shape shape = NoShape;
    if (count == 0) {
        shape = Bare;
    } else if (count == 5) {
        shape = Regular;
    } else if (count == 6 && IsNewEnergy(serial, classes)) {
        shape = NewEnergy;
    }
    if (made_[slot] == 0) {
        Make(slot);
    }
    Write(out, json ? std::string_view(R"({"input":")") : std::string_view(), row,
          TextOf(json ? jsonTails_[slot][shape] : plainTails_[slot][shape]));
    status = status_[slot];
    return true;
}

}  // namespace varnolix::cli
