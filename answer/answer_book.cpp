#include "answer/answer_book.h"

#include <string>

#include "answer/utf8.h"

namespace varnolix {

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

namespace {

PrefixTexts MakeTexts(const PrefixEntry& entry) {
    PrefixTexts texts;
    texts.prefix = ToUtf8(entry.prefix);
    texts.linesJson.push_back('[');
    // Table lines only: a prefix no line answers has none, and its status
    // says so (the window's sorry text is the window's).
    for (std::size_t i = 0; entry.found && i < entry.lines.size(); ++i) {
        const std::u16string_view line = entry.lines[i];
        if (i > 0) {
            texts.linesJson += ',';
            texts.linesPlain += " | ";
            texts.regions += " / ";
        }
        AppendJsonString(texts.linesJson, line);
        AppendUtf8(texts.linesPlain, line);
        AppendUtf8(texts.regions, SplitLine(line).region);
    }
    texts.linesJson += ']';
    const CurrentArea* current = FindCurrentArea(entry.prefix[0], entry.prefix[1]);
    AppendCurrentJson(texts.currentJson, current);
    AppendCurrentPlain(texts.currentPlain, current);
    return texts;
}

}  // namespace

AnswerBook::AnswerBook() {
    texts_.reserve(index_.Entries().size());
    for (const PrefixEntry& entry : index_.Entries()) {
        texts_.push_back(MakeTexts(entry));
    }
    for (std::size_t a = 0; a < Abbreviations.size(); ++a) {
        provinces_[a] = ToUtf8(index_.ProvinceOf(Abbreviations[a]));
    }
}

}  // namespace varnolix
