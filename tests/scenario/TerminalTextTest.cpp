#include "desktop/automation/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

using automation::inQuotes;
using automation::printable;

namespace {

TEST(TerminalText, ShowsWhatCouldSteerATerminalAsQuestionMarks) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain /path/deal.txt", "plain /path/deal.txt"},
        {"\x1b[2J\x1b]0;title\x07", "?[2J?]0;title?"},   // clear the screen, set the title
        {"a\rb\nc\td", "a?b?c?d"},                        // a line overwritten or broken
        {std::string("nul\0byte", 8), "nul?byte"},
        {"del\x7f", "del?"},
        {"\xc2\x9b" "31m", "?31m"},                       // U+009B, the one-character CSI
        {"\xc2\x85next", "?next"},                        // U+0085, NEXT LINE
        {"\x9b" "31m", "?31m"},                           // the same CSI as a lone byte: not UTF-8
        {"caf\xe9", "caf?"},                              // Latin-1, not UTF-8
        {"\xe3\x81\x82", "\xe3\x81\x82"},                 // あ stays
        {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},         // U+00A0 and é: printable, kept
        {"\xe3\x81", "??"},                               // a character cut short
        {"\xc0\xaf", "??"},                               // an overlong '/'
        {"\xed\xa0\x80", "???"},                          // a surrogate
        {"\xf4\x90\x80\x80", "????"},                     // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown) << c.text;
        EXPECT_EQ(printable(printable(c.text)), printable(c.text)) << c.text;
    }
}

TEST(TerminalText, QuotesAnEntryCutAtACharacter) {
    EXPECT_EQ(inQuotes("c07"), "'c07'");
    EXPECT_EQ(inQuotes("\x1b[31mred"), "'?[31mred'");
    EXPECT_EQ(inQuotes(std::string(40, 'x')), "'" + std::string(40, 'x') + "'");
    EXPECT_EQ(inQuotes(std::string(41, 'x')), "'" + std::string(40, 'x') + "...'");
    // 39 bytes, then あ across the limit: cut before it, not inside it.
    EXPECT_EQ(inQuotes(std::string(39, 'x') + "\xe3\x81\x82" + "y"), "'" + std::string(39, 'x') + "...'");
    EXPECT_EQ(inQuotes("abcdef", 3), "'abc...'");
}

}  // namespace
