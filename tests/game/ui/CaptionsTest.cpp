/*
 * Compares the caption lookup with its own table in both languages, with literal texts where
 * blanks and case matter, and with ids that have no row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/Captions.h"

namespace {

// The high bits of each lead byte tell how many continuation bytes (10xxxxxx) must follow. The
// first byte of 時 is 0xE6, which asks for two, and the loop then moves on by three.
bool isValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        // The last continuation byte, at i + extra, must lie inside the string: a three-byte lead
        // at 0 in a string of size 2 fails because 0 + 2 >= 2. The added 1 lets a plain ASCII byte
        // pass at the last position.
        if (extra < 0 || i + extra >= s.size() + (extra ? 0 : 1)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

TEST(Captions, EveryIdAnswersItsOwnRowInBothLanguages) {
    std::set<int> ids;
    for (const CaptionText& row : allCaptions()) {
        SCOPED_TRACE(row.english);
        // insert() reports false for an id already in the set, which catches a second row with the
        // same id.
        EXPECT_TRUE(ids.insert(static_cast<int>(row.id)).second) << "listed twice";
        EXPECT_STREQ(caption(row.id, true), row.japanese);
        EXPECT_STREQ(caption(row.id, false), row.english);
        EXPECT_FALSE(std::string(row.japanese).empty());
        EXPECT_FALSE(std::string(row.english).empty());
        EXPECT_TRUE(isValidUtf8(row.japanese));
        EXPECT_TRUE(isValidUtf8(row.english));
    }
}

// Spacing and case are part of these captions: the clock follows "Time: " directly, the OK button
// is padded, and some captions are the same in both languages.
TEST(Captions, KeepTheirExactSpacingAndCase) {
    const struct {
        Caption id;
        const char* japanese;
        const char* english;
    } cases[] = {
        {Caption::TIME_LABEL, "時間: ", "Time: "},
        {Caption::CLEAR_TIME_LABEL, "時間 ", "Time "},
        {Caption::OK, "  OK  ", "  OK  "},
        {Caption::MENU_NEW, "New", "New"},
        {Caption::SLIDER_HEIGHT, "height", "height"},
        {Caption::LICENSES, "Open Source Licenses", "Open Source Licenses"},
        {Caption::RANK_UNSUPPORTED, "Not supported num", "Not supported num"},
        {Caption::CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY, "画像の保存に失敗しました。\nOut of memory",
         "Failed to save the card back image.\nOut of memory"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(caption(c.id, true), c.japanese);
        EXPECT_STREQ(caption(c.id, false), c.english);
    }
}

TEST(Captions, AnUnknownIdGivesAnEmptyText) {
    // EXPECT_STREQ tells a null pointer from an empty string, so the lookup must return real text
    // even for an id without a row.
    EXPECT_STREQ(caption(static_cast<Caption>(9999), true), "");
    EXPECT_STREQ(caption(static_cast<Caption>(-1), false), "");
}

}  // namespace
