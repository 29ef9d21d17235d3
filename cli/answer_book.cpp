#include "cli/answer_book.h"

#include <algorithm>

#include "cli/utf8.h"
#include "lookup/plate_query.h"

namespace varnolix::cli {

AnswerBook::AnswerBook(Lines lines) : index_(lines) {
    texts_.resize(index_.Entries().size());
    made_.resize(index_.Entries().size());
    for (const PrefixEntry& entry : index_.Entries()) {
        if (entry.prefix.size() == 2 && entry.prefix[1] == u'A') {
            abbreviations_.push_back(entry.prefix[0]);
            provinces_.push_back(ToUtf8(entry.province));
        }
    }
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

std::string_view AnswerBook::ProvinceOf(char16_t abbreviation) const noexcept {
    const auto at = std::find(abbreviations_.begin(), abbreviations_.end(), abbreviation);
    return at == abbreviations_.end()
               ? std::string_view()
               : std::string_view(provinces_[static_cast<std::size_t>(at - abbreviations_.begin())]);
}

}  // namespace varnolix::cli
