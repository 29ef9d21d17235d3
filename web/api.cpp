// The page's way into the library: the C API (include/varnolix/varnolix.h)
// for strings as the page holds them. Text comes in as UTF-16 units and goes
// out as the C API's UTF-8; the window's two queries as the window shows
// them, and its own texts (its status line and province list), come from
// the window rules. One module instance serves one
// page: the input and output buffers here are its own, used by one call at a
// time.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/listings.h"
#include "answer/utf8.h"
#include "lookup/current_areas.h"
#include "lookup/plate_query.h"
#include "lookup/plate_table.h"
#include "ui/rules/window_rules.h"
#include "varnolix/varnolix.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VARNOLIX_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define VARNOLIX_EXPORT extern "C"
#endif

namespace {

std::u16string input;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the page's one input
std::string output;    // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): and its one answer

// `units` units of the input from `from` on, or as many as it holds, in
// UTF-8 (a lone surrogate as U+FFFD, as a browser encodes it).
std::string Input(std::size_t from, std::size_t units) {
    const std::u16string_view all(input);
    return varnolix::ToUtf8(from >= all.size() ? std::u16string_view() : all.substr(from, units));
}

// Keeps a window query's answer `lines` for `echo`, as the window shows it.
const char* Query(const std::string& echo, std::vector<std::u16string_view> lines) {
    const bool found = !lines.empty();
    output.clear();
    varnolix::AppendQueryJson(output, echo, found, varnolix::window::ResultLines(std::move(lines)));
    output.pop_back();
    return output.c_str();
}

// Keeps the answer of a C API call, asked twice: once for its size.
template <typename Call>
const char* Kept(Call call) {
    std::size_t needed = 0;
    output.clear();
    if (call(nullptr, 0, &needed) == VARNOLIX_BUFFER_TOO_SMALL) {
        output.resize(needed);
        if (call(output.data(), output.size(), nullptr) == VARNOLIX_OK) {
            output.pop_back();  // the C API's NUL; the string keeps its own
            return output.c_str();
        }
    }
    output.clear();
    return output.c_str();
}

}  // namespace

// Returns room for `units` UTF-16 units of input to the next query, which
// reads them from there. The room lasts until the next call of this
// function.
VARNOLIX_EXPORT char16_t* page_input(std::size_t units) {
    input.assign(units, u'\0');
    return input.data();
}

// Each query below returns its answer, the C API's, as NUL-terminated UTF-8
// text that lasts until the next query; page_output_size() gives its
// length in bytes.

// The window's plate query for the abbreviation (the input's first
// `abbreviationUnits` units) and the letter (the `letterUnits` after them),
// as the window answers it (its not-found line where nothing matched) and
// varnolix-lookup --json --plate prints it, without the line break.
VARNOLIX_EXPORT const char* page_plate(std::size_t abbreviationUnits, std::size_t letterUnits) {
    const std::u16string_view all(input);
    const std::u16string_view abbreviation = all.substr(0, std::min(abbreviationUnits, all.size()));
    const std::u16string_view letter = all.substr(abbreviation.size(), letterUnits);
    std::u16string echo(abbreviation);
    echo += letter;
    return Query(varnolix::ToUtf8(echo), varnolix::QueryByPlate(abbreviation, letter));
}

// The window's place query for the input's first `units` units, in the same
// way, as varnolix-lookup --json --region prints it.
VARNOLIX_EXPORT const char* page_region(std::size_t units) {
    const std::u16string_view place = std::u16string_view(input).substr(0, units);
    return Query(varnolix::ToUtf8(place), varnolix::QueryByRegion(place));
}

// varnolix_search for the search box's text, the input's first `units`
// units: what it asks for and its answer, for people and as JSON.
VARNOLIX_EXPORT const char* page_search(std::size_t units) {
    const std::string text = Input(0, units);
    return Kept([&](char* out, std::size_t capacity, std::size_t* needed) {
        return varnolix_search(text.data(), text.size(), out, capacity, needed);
    });
}

// varnolix_keys for the number typed so far, the input's first `units`
// units: the keys of the plate keyboard that may come next.
VARNOLIX_EXPORT const char* page_keys(std::size_t units) {
    const std::string text = Input(0, units);
    return Kept([&](char* out, std::size_t capacity, std::size_t* needed) {
        return varnolix_keys(text.data(), text.size(), out, capacity, needed);
    });
}

// The length in bytes of the last answer.
VARNOLIX_EXPORT std::size_t page_output_size() {
    return output.size();
}

// What the page shows besides answers, as one JSON object, NUL-terminated,
// lasting as long as the module: {"version":…, "status":… (the window's
// status line), "provinces":[…] (the window's province list, in its
// order), "dates":{…} (of the data) and "datesText" (the same for people),
// "keyboard":{…} (the plate keyboard's keys, as varnolix_keyboard() gives
// them), "seats":[["粤B",2255,11405],…] (every prefix with a seat today, and
// the seat's latitude and longitude in hundredths of a degree)}.
VARNOLIX_EXPORT const char* page_about() {
    static const std::string about = [] {
        std::string text = R"({"version":")";
        text += ::varnolix_version();
        text += R"(","status":)";
        varnolix::AppendJsonString(
            text, varnolix::window::StatusText(varnolix::PlateTable.size(), varnolix::window::SoftVersion));
        text += R"(,"provinces":[)";
        for (const std::u16string_view province : varnolix::window::ProvinceItems) {
            text += text.back() == '[' ? "" : ",";
            varnolix::AppendJsonString(text, province);
        }
        text += R"(],"dates":)";
        text += ::varnolix_data_dates();
        text += R"(,"datesText":)";
        std::string dates;
        varnolix::AppendDataDatesTextZh(dates);
        varnolix::AppendJsonString(text, varnolix::DecodeUtf8Lossy(dates));
        text += R"(,"keyboard":)";
        text += ::varnolix_keyboard();
        text += R"(,"seats":[)";
        for (const varnolix::CurrentArea& area : varnolix::CurrentAreas()) {
            if (area.code == 0) {
                continue;  // no division, so no seat
            }
            text += text.back() == '[' ? "[" : ",[";
            varnolix::AppendJsonString(text, std::u16string{area.abbreviation, area.letter});
            text += ',' + std::to_string(area.latitude) + ',' + std::to_string(area.longitude) + ']';
        }
        text += "]}";
        return text;
    }();
    return about.c_str();
}
