// How text crosses a Windows console's edge: plain code, checked natively and
// under Wine alike.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/utf8.h"
#include "cli/windows_console.h"

namespace varnolix::cli {
namespace {

std::vector<std::u16string> Pieces(std::string_view bytes, std::size_t pieceBytes) {
    std::vector<std::u16string> pieces;
    EXPECT_TRUE(WriteConsolePieces(bytes, pieceBytes, [&](std::u16string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    return pieces;
}

bool EndsInsideAPair(std::u16string_view piece) {
    return !piece.empty() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF;
}

TEST(ConsoleOutput, PiecesEndBetweenCharacters) {
    const struct {
        std::string_view bytes;
        std::size_t pieceBytes;
        std::vector<std::u16string> pieces;
    } cases[] = {
        // A four-byte sequence, a surrogate pair in UTF-16, across the edge.
        {"ab\U0001F600cd", 4, {u"ab", u"\U0001F600", u"cd"}},
        {"abc\U0001F600", 4, {u"abc", u"\U0001F600"}},
        {"\U0001F600\U0001F600", 5, {u"\U0001F600", u"\U0001F600"}},
        // A Chinese character's three bytes across the edge.
        {"ab粤B12345", 4, {u"ab", u"粤B", u"1234", u"5"}},
        // Exactly full pieces.
        {"粤B粤B", 4, {u"粤B", u"粤B"}},
        {"abcd", 4, {u"abcd"}},
        {"", 4, {}},
        // A sequence cut short reads as U+FFFD for each of its bytes,
        // whichever piece holds them.
        {"abc\xE7\xB2"
         "B",
         4,
         {u"abc", u"\uFFFD\uFFFDB"}},
        // Continuation bytes with no start: after four, any edge will do.
        {"\x80\x80\x80\x80\x80\x80", 4, {u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD"}},
        {"a\x80\x80\x80\x80\x80", 4, {u"a\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD"}},
        {"\xFF\xFE\xFD\xFC\xFB", 4, {u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\uFFFD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(Pieces(c.bytes, c.pieceBytes), c.pieces);
    }
}

// Whatever the piece size, the console shows what the whole text decodes to,
// and no write ends with half a pair.
TEST(ConsoleOutput, PiecesShowTheWholeTextAtEverySize) {
    const std::string_view texts[] = {
        "粤B12345\t广东省\t深圳市\n",
        "\U0001F600\U0001F600a\U00020000粤\U0010FFFF\n",
        // Invalid bytes: truncated, overlong, surrogates written as
        // UTF-8, beyond U+10FFFF, continuation bytes alone, among good ones.
        "a\xF0\x9F\x98"
        "b\xE7\xB2\xC0\xAF\xED\xA0\xBD\xED\xB8\x80\xF4\x90\x80\x80\x80\x80\x80\x80\x80\xF0\x9F\x98\x80粤\xFF",
        "\xF0\x9F\x98\xF0\x9F\x98\x80\xF0\x9F\x80\xE7\xE7\xB2\xA4",
    };
    for (const std::string_view text : texts) {
        const std::u16string whole = DecodeUtf8Lossy(text);
        for (std::size_t pieceBytes = 4; pieceBytes <= text.size() + 1; ++pieceBytes) {
            SCOPED_TRACE(testing::PrintToString(std::string(text)) + " in pieces of " + std::to_string(pieceBytes));
            std::u16string shown;
            for (const std::u16string& piece : Pieces(text, pieceBytes)) {
                EXPECT_FALSE(piece.empty());
                EXPECT_LE(piece.size(), pieceBytes);
                EXPECT_FALSE(EndsInsideAPair(piece));
                shown += piece;
            }
            EXPECT_EQ(shown, whole);
        }
    }
}

TEST(ConsoleOutput, StopsAtTheFirstFailedWrite) {
    int writes = 0;
    EXPECT_FALSE(WriteConsolePieces("粤B12345粤B12345", 8, [&](std::u16string_view /*piece*/) {
        ++writes;
        return false;
    }));
    EXPECT_EQ(writes, 1);
}

TEST(ConsoleInput, ReadsWhatWasTypedAsUtf8) {
    const struct {
        std::vector<std::u16string> reads;
        std::string bytes;  // after the last read and the end
        bool ended;         // by Ctrl+Z, before the end
    } cases[] = {
        {{u"粤B12345\r\n"}, "粤B12345\r\n", false},
        {{u"粤B12345\r\n", u"京A\r\n"}, "粤B12345\r\n京A\r\n", false},
        // A pair split between two reads is joined.
        {{u"a\xD83D", u"\xDE00z\r\n"}, "a\U0001F600z\r\n", false},
        {{u"\xD83D", u"\xDE00"}, "\U0001F600", false},
        // Lone surrogates: a high one with no low after it, at the end too,
        // and a low one with no high before it.
        {{u"a\xD83D", u"b"}, "a\uFFFDb", false},
        {{u"\xD83D", u"\xD83D\xDE00"}, "\uFFFD\U0001F600", false},
        {{u"a\xD83D"}, "a\uFFFD", false},
        {{u"\xDE00z", u"\xDE00"}, "\uFFFDz\uFFFD", false},
        // Ctrl+Z at the start of a line ends the input; anywhere else it is
        // read as it is.
        {{u"粤B1\r\n", u"\x1A\r\n", u"京A\r\n"}, "粤B1\r\n", true},
        {{u"\x1A\r\n"}, "", true},
        {{u"a\r\n\x1A"
          u"b\r\n"},
         "a\r\n",
         true},
        {{u"a\x1A"
          u"b\r\n"},
         "a\x1A"
         "b\r\n",
         false},
        {{u"a", u"\x1A\r\n"}, "a\x1A\r\n", false},
        {{u"\xD83D", u"\x1A"}, "\uFFFD\x1A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        ConsoleInput input;
        std::string bytes;
        bool ended = false;
        // Reads after the end add nothing.
        for (const std::u16string& read : c.reads) {
            ended = !input.Add(read, bytes) || ended;
        }
        EXPECT_EQ(ended, c.ended);
        input.Finish(bytes);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_TRUE(input.Ended());
    }
}

}  // namespace
}  // namespace varnolix::cli
