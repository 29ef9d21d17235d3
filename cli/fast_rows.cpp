#include "cli/fast_rows.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "answer/utf8.h"
#include "lookup/plate_number.h"

namespace varnolix::cli {
namespace {

// What a JSON row holds before its input.
constexpr std::string_view JsonHead = R"({"input":")";

constexpr std::string_view Ellipsis = "…";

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

}  // namespace

FastRows::FastRows(const AnswerBook& book) : book_(book), prefixes_(book.Index().Entries().size()) {}

bool FastRows::Make(Tail& tail, std::size_t fault, std::string_view row, bool json, std::string_view echo) {
    const RowAnswer answer = AnswerRow(row, book_);
    scratch_.clear();
    if (json) {
        AppendJsonRow(scratch_, row, answer);
    } else {
        AppendPlainRow(scratch_, row, answer);
    }
    const std::size_t head = json ? JsonHead.size() : 0;
    if (scratch_.compare(0, head, JsonHead.substr(0, head)) != 0 || scratch_.compare(head, echo.size(), echo) != 0 ||
        scratch_.size() - head - echo.size() > std::numeric_limits<std::uint16_t>::max()) {
        return false;
    }
    std::string& tails = tails_[json ? 1 : 0];
    // The tails end in Slack bytes of padding, which End may read.
    tails.resize(tails.size() - std::min(tails.size(), Slack));
    tail = {static_cast<std::uint32_t>(tails.size()), static_cast<std::uint16_t>(scratch_.size() - head - echo.size()),
            answer.status};
    tails.append(scratch_, head + echo.size());
    tails.append(Slack, '\0');
    if (fault < Faults) {
        faultErrors_[fault] = answer.error;
    }
    return true;
}

char* FastRows::Begin(RowWriter& out, bool json, std::size_t echoRoom, std::size_t tailSize) {
    char* const begin = out.Room(JsonHead.size() + echoRoom + tailSize + Slack);
    if (json) {
        std::memcpy(begin, JsonHead.data(), JsonHead.size());
    }
    return begin;
}

void FastRows::End(RowWriter& out, const char* begin, char* to, const Tail& tail, bool json) const {
    // The tail goes in whole blocks, which may read into the tails' padding
    // and write into the writer's room beyond the row, which the next row
    // overwrites: rows are short and many, and this spares a call per row.
    const char* const from = tails_[json ? 1 : 0].data() + tail.offset;
    for (std::size_t i = 0; i < tail.size; i += Slack) {
        std::memcpy(to + i, from + i, Slack);
    }
    out.Wrote(static_cast<std::size_t>(to - begin) + tail.size);
}

bool FastRows::Append(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error) {
    const std::size_t form = json ? 1 : 0;
    if (row.size() > MaxRowBytes) {
        return AppendUnread(out, row, json, Overlong, status, error);
    }
    // Read once, as the grammar reads it.
    Utf8Units units(row);
    const ParsedPlate plate = ParsePlateUnits(units, book_.Index());
    if (!units.Valid()) {
        return AppendUnread(out, row, json, BadUtf8, status, error);
    }
    Tail* tail = nullptr;
    std::size_t fault = Faults;
    if (plate.error != PlateError::None) {
        fault = static_cast<std::size_t>(plate.error);
        tail = &faultTails_[form][fault];
    } else if (plate.prefix != nullptr) {
        std::vector<Tail>& tails = prefixTails_[form];
        if (tails.empty()) {
            tails.resize(prefixes_ * PlateReadings);
        }
        const std::size_t reading = ReadingOf(plate);
        // Reading by reading: a batch uses few readings and many prefixes,
        // and each reading's tails lie together.
        tail = &tails[reading * prefixes_ + plate.prefix->slot];
    }
    if (tail == nullptr || units.Escapes() || (tail->size == 0 && !Make(*tail, fault, row, json, row))) {
        return false;
    }
    char* const begin = Begin(out, json, row.size(), tail->size);
    char* const to = begin + (json ? JsonHead.size() : 0);
    CopyShort(to, row.data(), row.size());
    End(out, begin, to + row.size(), *tail, json);
    status = tail->status;
    lastKind_ = plate.kind;
    error = fault < Faults ? faultErrors_[fault] : std::string_view();
    return true;
}

bool FastRows::AppendUnread(RowWriter& out, std::string_view row, bool json, Fault fault, Status& status,
                            std::string_view& error) {
    // Shown as the general path shows it: each invalid sequence as U+FFFD,
    // an over-long row cut, with an ellipsis.
    const bool overlong = fault == Overlong;
    Tail& tail = faultTails_[json ? 1 : 0][fault];
    // Each unit shown takes at most three bytes, as does each byte read.
    const std::size_t units = overlong ? EchoLimit : row.size();
    char* const begin = Begin(out, json, 3 * units + Ellipsis.size(), tail.size);
    char* to = begin + (json ? JsonHead.size() : 0);
    const LossyCopy copy = CopyUtf8Lossy(row, units, to);
    if (!copy.plain) {
        return false;  // nothing is counted as written
    }
    std::size_t shown = copy.size;
    if (overlong) {
        std::memcpy(to + shown, Ellipsis.data(), Ellipsis.size());
        shown += Ellipsis.size();
    }
    if (tail.size == 0) {
        // The first row of its fault: the room asked for had none for the
        // tail, so it is asked for again once the tail is made.
        const std::string echo(to, shown);
        return Make(tail, fault, row, json, echo) && AppendUnread(out, row, json, fault, status, error);
    }
    End(out, begin, to + shown, tail, json);
    status = tail.status;
    lastKind_ = PlateKind::None;
    error = faultErrors_[fault];
    return true;
}

}  // namespace varnolix::cli
