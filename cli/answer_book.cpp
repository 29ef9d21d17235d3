#include "cli/answer_book.h"

#include <string>

#include "cli/utf8.h"
#include "lookup/plate_query.h"

namespace varnolix::cli {

void AppendCurrentJson(std::string& out, const CurrentArea* current) {
    if (current == nullptr) {
        return;
    }
    out += R"(,"current":{)";
    if (!current->area.empty()) {
        out += R"("area":)";
        AppendJsonString(out, current->area);
        out += ',';
    }
    if (current->code != 0) {
        out += R"("code":")";
        out += std::to_string(current->code);
        out += "\",";
    }
    out += R"("status":")";
    out += AreaStatusName(current->status);
    out += '"';
    if (current->since != 0) {
        out += R"(,"since":)";
        out += std::to_string(current->since);
    }
    out += '}';
}

void AppendCurrentPlain(std::string& out, const CurrentArea* current) {
    out += '\t';
    if (current != nullptr) {
        AppendUtf8(out, current->area);
    }
    out += '\t';
    if (current != nullptr && current->code != 0) {
        out += std::to_string(current->code);
    }
}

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
    const CurrentArea* current = FindCurrentArea(entry.prefix[0], entry.prefix[1]);
    AppendCurrentJson(texts.currentJson, current);
    AppendCurrentPlain(texts.currentPlain, current);
    return texts;
}

std::string_view AnswerBook::ProvinceOf(char16_t abbreviation) const {
    // Every prefix of an abbreviation has its province; the A one stands for all.
    const std::size_t slot = index_.SlotOf(abbreviation, u'A');
    return slot == std::string::npos ? std::string_view() : std::string_view(Of(index_.Entries()[slot]).province);
}

}  // namespace varnolix::cli
