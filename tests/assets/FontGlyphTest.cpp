// Every character the game draws has a glyph in the subset fonts it is drawn with: all captions in
// both languages and the characters of formatted texts (clock, counters, best-time lines).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <string>
#include <vector>

#include "ui/Captions.h"

namespace {

// Opens each subset font with FreeType and looks up every code point of the captions, the
// formatted texts and the clock. The fixture owns the library and face for one font, codePoints
// decodes the text, and expectGlyphs reports each character without a glyph. A separate test
// limits the file sizes.
const std::filesystem::path kAssets = ASSETS_DIR;

// Decodes UTF-8: the lead byte gives the top bits and each following byte adds six. E3 81 82 goes
// from 3 to 0xC1 to 0x3042.
std::vector<char32_t> codePoints(const char* s) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        char32_t cp = *p;
        int extra = 0;
        if (*p >= 0xf0) { cp = *p & 0x07; extra = 3; }
        else if (*p >= 0xe0) { cp = *p & 0x0f; extra = 2; }
        else if (*p >= 0xc0) { cp = *p & 0x1f; extra = 1; }
        ++p;
        // Stops at the terminator, so a sequence cut short does not read past the string.
        for (int i = 0; i < extra && *p; ++i, ++p) cp = (cp << 6) | (*p & 0x3f);
        out.push_back(cp);
    }
    return out;
}

class FontGlyphs : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        const auto path = kAssets / GetParam();
        ASSERT_EQ(FT_New_Face(library_, path.c_str(), 0, &face_), 0) << path;
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp failed, so either handle may still be null. The
        // face goes before the library that made it.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    void expectGlyphs(const char* text, const char* what) {
        for (char32_t cp : codePoints(text)) {
            if (cp == '\n') continue;  // a line break, not drawn
            // FreeType answers index 0 for a character the font does not map.
            EXPECT_NE(FT_Get_Char_Index(face_, cp), 0u)
                << what << ": U+" << std::hex << std::uppercase << unsigned(cp) << " in \"" << text << "\"";
        }
    }
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST_P(FontGlyphs, CoverEveryCaptionAndFormattedText) {
    for (const CaptionText& c : allCaptions()) {
        expectGlyphs(c.japanese, "Japanese caption");
        expectGlyphs(c.english, "English caption");
    }
    expectGlyphs(formattedCharacters(), "formatted text");
    expectGlyphs("0123456789:-", "clock");
}

INSTANTIATE_TEST_SUITE_P(GameFonts, FontGlyphs,
                         ::testing::Values("fonts/NotoSansCJKjp-Medium.otf", "fonts/NotoSansMonoCJKjp-Regular.otf"));

TEST(GameFonts, AreSmallSubsets) {
    for (const char* name : {"fonts/NotoSansCJKjp-Medium.otf", "fonts/NotoSansMonoCJKjp-Regular.otf"}) {
        SCOPED_TRACE(name);
        // The limit is 4 MiB, or 4,194,304 bytes.
        EXPECT_LT(std::filesystem::file_size(kAssets / name), 4u << 20);
    }
}

}  // namespace
