#include "answer/answer_cache.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace varnolix {

AnswerCache::AnswerCache(const AnswerKeys& keys, std::size_t forms)
    : keys_(keys.Count()), data_(forms), texts_(forms) {}

void AnswerCache::Free::operator()(Text* texts) const noexcept {
    std::free(texts);  // NOLINT(cppcoreguidelines-no-malloc): made by calloc, below
}

const AnswerCache::Text& AnswerCache::Keep(std::size_t form, std::size_t key, std::string_view text, Status status,
                                           RowError error) {
    std::unique_ptr<Text[], Free>& texts = texts_[form];
    if (texts == nullptr) {
        // Zeroed by the system, page by page as they are first written,
        // rather than all at once here. Text is an aggregate, whose objects
        // the allocation itself begins.
        texts.reset(static_cast<Text*>(std::calloc(keys_, sizeof(Text))));  // NOLINT(cppcoreguidelines-no-malloc)
        if (texts == nullptr) {
#if defined(__cpp_exceptions)
            throw std::bad_alloc();
#else
            std::abort();  // as operator new does where there are no exceptions
#endif
        }
    }
    std::string& data = data_[form];
    // The texts end in Slack bytes of padding; the new one goes over them.
    data.resize(data.size() - std::min(data.size(), Slack));
    Text& kept = texts[key];
    kept = {static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(text.size()), status, error};
    data.append(text);
    data.append(Slack, '\0');
    return kept;
}

}  // namespace varnolix
