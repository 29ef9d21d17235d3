// Answers in plain Chinese, for people: a headline that names the place
// first (粤B · 广东省深圳市), and the sentences that explain it, the 2018
// table's text among them as a detail. Every word is a label of the
// answer's codes (answer/codes.h) or a sentence's form kept here, once, for
// every front end that speaks to people. UTF-8.
//
// Pure functions of their arguments: safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/answer_book.h"
#include "answer/rows.h"
#include "lookup/search.h"

namespace varnolix {

struct PeopleAnswer {
    // The place the number is from, or what the number is when it names
    // none: "粤B · 广东省深圳市", "北京市" for a municipality's prefix,
    // "武警号牌"; for an invalid row, why it is no plate number.
    std::string headline;
    // Each a sentence ending in "。", in the order to read them: how today's
    // area stands to the 2018 table's text (renamed, merged, dissolved,
    // corrected, added, not in the table), what such plates are when they
    // name no region, the kind and power, the colour, and a note.
    std::vector<std::string> sentences;
};

// Returns `answer` in plain Chinese.
PeopleAnswer ForPeople(const RowAnswer& answer);

// Returns the answer to the search text `input` (UTF-8), whose query is
// `query`, in plain Chinese: a plate number's or prefix's as ForPeople
// gives it; for the prefixes that answer a province, place, area or code,
// the one prefix's where one answers, else what was searched and how many
// prefixes answer (粤 · 广东省：22 个号牌前缀), each prefix's own answer
// being ForPeople of its row; where none answers, that nothing was found
// and what may be searched. Empty for a query of kind None.
PeopleAnswer ForPeople(std::string_view input, const QueryAnswer& query, const AnswerBook& book);

}  // namespace varnolix
