#include "answer/listings.h"

#include "answer/utf8.h"
#include "lookup/plate_query.h"

namespace varnolix {
namespace {

// The texts of the prefix's table lines, or nullptr when the table lacks it.
const PrefixTexts* TableTexts(const CurrentArea& current, const AnswerBook& book) {
    const PrefixEntry* entry = book.Index().Find(current.abbreviation, current.letter);
    return entry != nullptr && entry->found ? &book.Of(*entry) : nullptr;
}

}  // namespace

bool QueryFound(std::span<const std::u16string_view> lines) noexcept {
    return !(lines.size() == 1 && lines.front() == NotFoundMessage);
}

void AppendQueryJson(std::string& out, std::string_view input, std::span<const std::u16string_view> lines) {
    out += R"({"input":)";
    AppendJsonString(out, DecodeUtf8Lossy(input));
    out += QueryFound(lines) ? R"(,"status":"found","lines":[)" : R"(,"status":"not-found","lines":[)";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += i == 0 ? "" : ",";
        AppendJsonString(out, lines[i]);
    }
    out += "]}\n";
}

void AppendCurrentAreaPlain(std::string& out, const CurrentArea& current, const AnswerBook& book) {
    AppendUtf8(out, std::u16string{current.abbreviation, current.letter});
    AppendCurrentPlain(out, &current);
    out += '\t';
    out += AreaStatusName(current.status);
    out += '\t';
    out += current.since != 0 ? std::to_string(current.since) : std::string();
    out += '\t';
    const PrefixTexts* texts = TableTexts(current, book);
    out += texts != nullptr ? std::string_view(texts->linesPlain) : std::string_view();
    out += '\n';
}

void AppendCurrentAreaJson(std::string& out, const CurrentArea& current, const AnswerBook& book) {
    out += R"({"prefix":)";
    AppendJsonString(out, std::u16string{current.abbreviation, current.letter});
    AppendCurrentJson(out, &current);
    out += R"(,"table":)";
    const PrefixTexts* texts = TableTexts(current, book);
    out += texts != nullptr ? std::string_view(texts->linesJson) : std::string_view("[]");
    out += "}\n";
}

}  // namespace varnolix
