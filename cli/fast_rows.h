// The answer rows of the common plate numbers, made without decoding: a
// province abbreviation, a letter and a regular or new-energy serial, with
// the separators people write between them; and of the commonest rows that
// are no plate number (empty, or ASCII letters and digits alone). Each
// answer text is made once, by the general path (rows.h) itself, so both
// print the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer_book.h"
#include "cli/io.h"
#include "cli/rows.h"

namespace varnolix::cli {

class FastRows {
public:
    // Answers from `book`, which must outlive this. Each prefix's texts are
    // made the first time a row needs them.
    explicit FastRows(const AnswerBook& book);

    // Writes the answer row for `row` to `out`, as AppendPlainRow (or, with
    // `json`, AppendJsonRow) would for AnswerRow's answer (too long for a row
    // of more than MaxRowBytes, as the reader keeps of a longer one), sets
    // `status` and returns true when `row` is of the common shape: a
    // province abbreviation and an ASCII letter, then nothing but serial
    // letters and digits (either case; a regular or new-energy plate, or a
    // number of no plate's shape) and spaces, hyphens, full stops or middle
    // dots. Also answers, as invalid with the reason in `error`, an empty
    // row, a row of ASCII letters and digits alone that is no other issuer's
    // plate, a row that is not UTF-8 and an over-long row, unless what is
    // shown of them holds a control character, quote or backslash. Returns
    // false and writes nothing for every other row, which the general path
    // answers.
    bool Append(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error);

private:
    enum Shape { Regular, NewEnergy, NoShape, Bare, Shapes };
    // Where the text that follows the input in a row lies in `tails_`[json].
    struct Tail {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    [[nodiscard]] std::string_view TextOf(Tail tail, bool json) const noexcept {
        return {tails_[json ? 1 : 0].data() + tail.offset, tail.size};
    }
    // The block in which tails are copied, and the padding after them.
    static constexpr std::size_t Slack = 32;
    // Answers `sample` by the general path, keeps what follows the shown
    // input in its plain and JSON rows as `plain` and `json`, and returns the
    // answer.
    RowAnswer Sample(std::string_view sample, Tail& plain, Tail& json);
    // Returns the shape of what follows the abbreviation and letter of a
    // common plate number, or Shapes when `rest` is not of the common shape.
    static Shape ShapeOf(std::string_view rest) noexcept;
    // Makes the tails of the prefix in `slot`.
    void Make(std::size_t slot);
    // Starts a row: room for the JSON head (written when `json`), an echo of
    // up to `echoRoom` bytes and a tail of `tailSize`; returns where the row
    // begins, the echo going after the head.
    static char* Begin(RowWriter& out, bool json, std::size_t echoRoom, std::size_t tailSize);
    // Ends the row that began at `begin` with `tail` (one of the tails) at `to`.
    static void End(RowWriter& out, const char* begin, char* to, std::string_view tail);
    // Writes `row` as it is between the head and `tail`.
    static void Write(RowWriter& out, bool json, std::string_view row, std::string_view tail);
    // The rows that are no plate number, by what is wrong with them.
    enum Fault { Empty, NoProvince, BadUtf8, Overlong, Faults };
    // Answers a row with `fault`; false where the general path must.
    bool Invalid(RowWriter& out, std::string_view row, bool json, Status& status, std::string_view& error, Fault fault);

    // Kept small and apart so that a row touches few cache lines: by slot,
    // the status its tails answer; by slot and shape, where each tail is
    // (none is empty once made).
    std::vector<Status> status_;
    std::vector<std::array<Tail, Shapes>> plainTails_;
    std::vector<std::array<Tail, Shapes>> jsonTails_;
    // The tails made so far, one after another: plain, and JSON apart, as a
    // run uses one form only.
    std::array<std::string, 2> tails_;
    // The invalid rows' tails and errors by fault; made on first use.
    std::array<std::array<Tail, 2>, Faults> faultTails_{};  // [fault][json]
    std::array<std::string_view, Faults> faultErrors_{};
    const AnswerBook& book_;
    const PrefixIndex& index_;
    std::u16string scratch_;
};

}  // namespace varnolix::cli
