#include "cli/answer_book.h"

#include "cli/utf8.h"
#include "lookup/plate_query.h"

namespace varnolix::cli {

AnswerBook::AnswerBook(Lines lines) : index_(lines) {
    texts_.resize(index_.Entries().size());
    made_.resize(index_.Entries().size());
    notFoundJson_.push_back('[');
    AppendJsonString(notFoundJson_, NotFoundMessage);
    notFoundJson_.push_back(']');
    AppendUtf8(notFoundPlain_, NotFoundMessage);
}

const PrefixTexts& AnswerBook::Of(const PrefixEntry& entry) const {
    PrefixTexts& texts = texts_[entry.slot];
    if (made_[entry.slot]) {
        return texts;
    }
    made_[entry.slot] = true;
    texts.prefix = ToUtf8(entry.prefix);
    texts.province = ToUtf8(entry.province);
    texts.linesJson.push_back('[');
    for (std::size_t i = 0; i < entry.lines.size(); ++i) {
        const std::u16string_view line = entry.lines[i];
        if (i > 0) {
            texts.linesJson += ',';
            texts.linesPlain += " | ";
        }
        AppendJsonString(texts.linesJson, line);
        AppendUtf8(texts.linesPlain, line);
        if (entry.found) {
            if (i > 0) {
                texts.regions += " / ";
            }
            AppendUtf8(texts.regions, SplitLine(line).region);
        }
    }
    texts.linesJson += ']';
    return texts;
}

std::string_view AnswerBook::ProvinceOf(char16_t abbreviation) const {
    // Every prefix of an abbreviation has its province; the A one stands for all.
    const std::size_t slot = index_.SlotOf(abbreviation, u'A');
    return slot == std::string::npos ? std::string_view() : std::string_view(Of(index_.Entries()[slot]).province);
}

}  // namespace varnolix::cli
