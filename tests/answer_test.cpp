// The answer's words and schema: every value an answer carries has a code
// for programs and a label for people, and every printed form and document
// lists the fields the schema declares, in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "answer/codes.h"
#include "answer/rows.h"
#include "answer/schema.h"

namespace varnolix {
namespace {

// Holds the words of every value of an enumeration: its None (if it has
// one) has none, every other value a code of lower-case ASCII words joined by
// hyphens, a text and a Chinese label, and the code leads back to them.
template <typename Enum>
void ExpectWordsForEveryValue(std::size_t count, bool firstIsNone, std::set<std::string_view>& codes) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<Enum>(i);
        const Words& words = WordsOf(value);
        SCOPED_TRACE(::testing::Message() << "value " << i << " " << words.code);
        if (firstIsNone && i == 0) {
            EXPECT_TRUE(words.code.empty() && words.text.empty() && words.label.empty());
            continue;
        }
        ASSERT_FALSE(words.code.empty());
        EXPECT_TRUE(std::all_of(words.code.begin(), words.code.end(),
                                [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }));
        EXPECT_FALSE(words.code.starts_with('-') || words.code.ends_with('-'));
        EXPECT_FALSE(words.text.empty());
        // A label is for people who read Chinese: it holds a CJK ideograph.
        EXPECT_NE(words.label.find_first_of("\xE4\xE5\xE6\xE7\xE8\xE9"), std::string_view::npos) << words.label;
        EXPECT_EQ(WordsOfCode(words.code), &words);
        EXPECT_TRUE(codes.insert(words.code).second) << "a code twice";
    }
    // Past the last value there are no words: a value added without them
    // is caught by the tables' size, which is the enumeration's.
    EXPECT_TRUE(WordsOf(static_cast<Enum>(count)).code.empty());
}

TEST(Codes, EveryValueHasACodeAndALabel) {
    std::set<std::string_view> codes;
    ExpectWordsForEveryValue<Status>(StatusCount, false, codes);
    ExpectWordsForEveryValue<PlateKind>(PlateKindCount, true, codes);
    ExpectWordsForEveryValue<PowerGroup>(PowerGroupCount, true, codes);
    ExpectWordsForEveryValue<PlateColour>(PlateColourCount, true, codes);
    ExpectWordsForEveryValue<AreaStatus>(AreaStatusCount, false, codes);
    ExpectWordsForEveryValue<RowError>(RowErrorCount, true, codes);
    ExpectWordsForEveryValue<RowNote>(RowNoteCount, true, codes);
    ExpectWordsForEveryValue<QueryKind>(QueryKindCount, false, codes);
    // Every grammar error is a row error of its own.
    std::set<RowError> errors;
    for (std::size_t i = 1; i < PlateErrorCount; ++i) {
        const RowError error = RowErrorOf(static_cast<PlateError>(i));
        EXPECT_NE(error, RowError::None);
        EXPECT_TRUE(errors.insert(error).second);
    }
    // AllCodes holds each once, with its family.
    EXPECT_EQ(AllCodes().size(), codes.size());
    for (const CodeWords& entry : AllCodes()) {
        EXPECT_EQ(codes.count(entry.words->code), 1u);
        EXPECT_FALSE(FamilyName(entry.family).empty());
    }
    EXPECT_EQ(WordsOfCode("no-such-code"), nullptr);
    EXPECT_EQ(WordsOfCode(""), nullptr);
}

TEST(Codes, TextsStayWhatCallersRead) {
    // The English texts scripts have matched on since before there were
    // codes, and the codes beside them.
    EXPECT_EQ(WordsOf(RowError::NoProvince).text, "does not begin with a province abbreviation");
    EXPECT_EQ(WordsOf(RowError::TooLong).text, "row longer than " + std::to_string(MaxRowBytes) + " bytes");
    EXPECT_EQ(WordsOf(RowNote::NotAPlateShape).text, "not a valid plate number shape");
    EXPECT_EQ(WordsOf(RowNote::NotAPlateShape).code, "not-a-plate-shape");
    EXPECT_EQ(WordsOf(PlateKind::NewEnergy).code, "new-energy");
    EXPECT_EQ(WordsOf(Status::NotFound).code, "not-found");
}

template <std::size_t Size>
bool Distinct(const std::array<Field, Size>& fields) {
    const std::set<Field> seen(fields.begin(), fields.end());
    return seen.size() == Size;
}

TEST(Schema, EveryFieldIsDeclaredOnceAndEveryFormNamesItsOwn) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < FieldCount; ++i) {
        const FieldDeclaration& declaration = Declaration(static_cast<Field>(i));
        EXPECT_TRUE(names.insert(declaration.name).second) << declaration.name;
        EXPECT_FALSE(MeaningOf(static_cast<Field>(i)).empty()) << declaration.name;
        EXPECT_TRUE(declaration.json == declaration.name ||
                    declaration.json.substr(declaration.json.find('.') + 1) == declaration.name ||
                    (declaration.name == "area_status" && declaration.json == "current.status"))
            << declaration.name;
        // Every field reaches programs through JSON.
        EXPECT_NE(std::find(JsonFields.begin(), JsonFields.end(), static_cast<Field>(i)), JsonFields.end());
    }
    EXPECT_TRUE(Distinct(PlainColumns));
    EXPECT_TRUE(Distinct(TableColumns));
    EXPECT_TRUE(Distinct(JsonFields));
    // A JSON row begins with the input, as the batch's fast path writes it.
    EXPECT_EQ(JsonRowHead, "{\"" + std::string(Declaration(Field::Input).json) + "\":\"");
}

// The keys of a JSON row as the documents list them: today's area as its
// object.
std::string JsonKeys() {
    std::string keys;
    for (const Field field : JsonFields) {
        std::string_view key = Declaration(field).json;
        key = key.substr(0, key.find('.'));
        if (keys.ends_with(std::string(key))) {
            continue;
        }
        keys += keys.empty() ? "" : ", ";
        keys += key;
    }
    return keys;
}

std::string FileText(const char* path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Schema, TheManualPageAndTheReadmeListTheFieldsInOrder) {
    const std::string plain = ColumnNames(PlainColumns, ", ");
    const std::string table = ColumnNames(TableColumns, ", ");
    EXPECT_EQ(JsonKeys(),
              "input, status, prefix, kind, energy, colour, province, province_name, province_code, region, "
              "current, error, error_code, lines, note, note_code");
    for (const char* path : {VARNOLIX_MANUAL_PAGE, VARNOLIX_README}) {
        SCOPED_TRACE(path);
        const std::string text = FileText(path);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find(plain), std::string::npos) << plain;
        EXPECT_NE(text.find(table), std::string::npos) << table;
        EXPECT_NE(text.find(JsonKeys()), std::string::npos) << JsonKeys();
    }
}

}  // namespace
}  // namespace varnolix
