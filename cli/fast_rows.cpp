#include "cli/fast_rows.h"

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
    made_.resize(slots);
    status_.resize(slots);
    plainTails_.resize(slots);
    jsonTails_.resize(slots);
}

RowAnswer FastRows::Sample(std::string_view sample, Tail& plain, Tail& json) {
    const RowAnswer answer = AnswerRow(sample, book_, scratch_);
    std::string row;
    const auto keep = [&](std::size_t head) {
        const Tail tail{static_cast<std::uint32_t>(tails_.size()), static_cast<std::uint32_t>(row.size() - head)};
        tails_.append(row, head);
        return tail;
    };
    AppendPlainRow(row, sample, answer);
    plain = keep(sample.size());
    row.clear();
    AppendJsonRow(row, sample, answer);
    json = keep(JsonHead.size() + sample.size());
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
        invalidErrors_[kind] = Sample(kind == 0 ? "" : "X", invalidTails_[kind][0], invalidTails_[kind][1]).error;
    }
    Write(out, json ? JsonHead : std::string_view(), row, TextOf(invalidTails_[kind][json ? 1 : 0]));
    status = Status::Invalid;
    error = invalidErrors_[kind];
    return true;
}

bool FastRows::Append(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error) {
    if (row.empty()) {
        return Invalid(out, row, json, status, error, 0);
    }
    if (row.size() <= MaxRowBytes && IsAsciiAlnum(row)) {
        // The grammar says whether it is another issuer's plate.
        scratch_.assign(row.begin(), row.end());
        if (ParsePlateNumber(scratch_, index_).error == PlateError::NoProvince) {
            return Invalid(out, row, json, status, error, 1);
        }
        return false;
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
    Write(out, json ? JsonHead : std::string_view(), row,
          TextOf(json ? jsonTails_[slot][shape] : plainTails_[slot][shape]));
    status = status_[slot];
    return true;
}

}  // namespace varnolix::cli
