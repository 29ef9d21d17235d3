// Answer rows without formatting. What follows a row's echo depends only on
// what the grammar read from it: for a row with a prefix, the prefix, the
// kind, the power group and whether the shape is a plate's; for an invalid
// row, what is wrong with it. Each such reading is formatted once, by the
// general path (rows.h) itself, from the first row that has it, and its text
// is copied after the echo of every later row that reads the same. No rule
// of the grammar is known here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/answer_book.h"
#include "answer/rows.h"
#include "cli/io.h"
#include "lookup/plate_number.h"

namespace varnolix::cli {

// How many readings a row with a prefix may have: by kind, power group and
// whether its shape is a plate's.
inline constexpr std::size_t PlateReadings = PlateKindCount * PowerGroupCount * 2;

// Returns the reading of `plate`, which has a prefix: below PlateReadings.
// Two numbers of one prefix and one reading have the same answer but for
// their echo.
constexpr std::size_t ReadingOf(const ParsedPlate& plate) noexcept {
    return ((static_cast<std::size_t>(plate.kind) * PowerGroupCount + static_cast<std::size_t>(plate.power)) * 2) +
           (plate.validShape ? 1 : 0);
}

// Per run: the texts it keeps grow as rows arrive, so one FastRows serves
// one thread. The book it reads may be shared.
class FastRows {
public:
    // Answers from `book`, which must outlive this.
    explicit FastRows(const AnswerBook& book);

    // Writes the answer row for `row` to `out` byte for byte as
    // AppendPlainRow (or, with `json`, AppendJsonRow) would for AnswerRow's
    // answer, sets `status` and `error` as that answer has them, and returns
    // true. Returns false and writes nothing where the general path must
    // answer: a row whose echo would show a control character, quote or
    // backslash (each form shows those its own way), and a plate of another
    // issuer.
    bool Append(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error);

    // The kind of the plate in the row Append last answered; None for an
    // invalid row.
    [[nodiscard]] PlateKind LastKind() const noexcept { return lastKind_; }

private:
    // Where the text that follows the echo of a row lies in `tails_`[json].
    struct Tail {
        std::uint32_t offset = 0;
        std::uint16_t size = 0;  // none is empty once made
        Status status = Status::Invalid;
    };
    // The block in which tails are copied, and the padding after them.
    static constexpr std::size_t Slack = 32;
    // The invalid rows, by PlateError and by the two faults of the bytes.
    enum Fault : std::size_t { BadUtf8 = PlateErrorCount, Overlong, Faults };

    // Append for a row that was not read: not UTF-8, or too long.
    bool AppendUnread(RowWriter& out, std::string_view row, bool json, Fault fault, Status& status,
                      std::string_view& error);
    // Makes `tail` (and the error of `fault`, unless it is Faults), for the
    // first row of its reading: from the general path's row for `row`, what
    // follows `echo`. Returns false, and leaves `tail` unmade, when that row
    // does not show `echo`, which this path then leaves alone.
    bool Make(Tail& tail, std::size_t fault, std::string_view row, bool json, std::string_view echo);
    // Starts a row: room for the JSON head (written when `json`), an echo of
    // up to `echoRoom` bytes and a tail of `tailSize`; returns where the row
    // begins, the echo going after the head.
    static char* Begin(RowWriter& out, bool json, std::size_t echoRoom, std::size_t tailSize);
    // Ends the row that began at `begin` with the tail at `to`.
    void End(RowWriter& out, const char* begin, char* to, const Tail& tail, bool json) const;

    const AnswerBook& book_;
    std::size_t prefixes_;  // how many prefixes the book has
    // By [json]: the tails made so far one after another; the tails of rows
    // with a prefix by reading and slot (made when the form is first used);
    // the invalid rows' tails by fault.
    std::array<std::string, 2> tails_;
    std::array<std::vector<Tail>, 2> prefixTails_;
    std::array<std::array<Tail, Faults>, 2> faultTails_{};
    std::array<std::string_view, Faults> faultErrors_{};
    std::string scratch_;
    PlateKind lastKind_ = PlateKind::None;
};

}  // namespace varnolix::cli
