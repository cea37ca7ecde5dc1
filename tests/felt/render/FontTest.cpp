// Glyph pages: a font starts with a small page and goes on with full-size ones; every glyph lies
// whole inside its page, apart from the others, with its pixels copied in. Font files: one open
// face for all the sizes of a file.
#include "felt/render/Font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "felt/backend/FontFace.h"
#include "felt/core/Director.h"
#include "felt/render/Texture.h"
#include "felt/scene/Label.h"

namespace {

using felt::Font;

std::string systemFontFile() {
    felt::Director::getInstance();
    felt::Label* label = felt::Label::createWithSystemFont("x", 20);
    return label ? label->getFontFile() : std::string();
}

TEST(FontTest, PagesGrowFromASmallFirstOneAndHoldEveryGlyphWhole) {
    const std::string file = systemFontFile();
    ASSERT_FALSE(file.empty());
    // Sizes no other test uses, so each font starts with no page: many small glyphs, and one too big
    // for the first page.
    const struct {
        int size;
        std::u32string text;
    } cases[] = {
        {47, U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?#%&@$"},
        {301, U"W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Font* font = Font::get(file, c.size);
        ASSERT_NE(font, nullptr);
        std::map<felt::Texture*, std::vector<felt::Rect>> placed;
        std::vector<felt::Texture*> order;
        for (char32_t code : c.text) {
            const Font::Glyph& glyph = font->glyph(code);
            ASSERT_NE(glyph.page, nullptr) << static_cast<int>(code);
            if (!placed.count(glyph.page)) order.push_back(glyph.page);
            const felt::Rect r = glyph.rect;
            const felt::Image& page = glyph.page->getImage();
            EXPECT_GE(r.getMinX(), 0);
            EXPECT_GE(r.getMinY(), 0);
            EXPECT_LE(r.getMaxX(), page.width);
            EXPECT_LE(r.getMaxY(), page.height);
            for (const felt::Rect& other : placed[glyph.page]) EXPECT_FALSE(r.intersectsRect(other));
            placed[glyph.page].push_back(r);
            bool inked = false;
            for (int y = int(r.getMinY()); y < int(r.getMaxY()) && !inked; ++y)
                for (int x = int(r.getMinX()); x < int(r.getMaxX()) && !inked; ++x)
                    inked = page.pixelAt(x, y).a > 0;
            EXPECT_TRUE(inked) << static_cast<int>(code);
        }
        // The first page is the small one; the glyphs that did not fit went on to full-size pages.
        ASSERT_GE(order.size(), 1u);
        EXPECT_EQ(order.front()->getPixelsWide(), c.size == 301 ? 512 : 256);
        if (c.size == 47) {
            ASSERT_EQ(order.size(), 2u);
            EXPECT_EQ(order.back()->getPixelsWide(), 512);
        }
    }
    felt::Director::destroyInstance();
}

}  // namespace

namespace {

// A font file is opened once, however many sizes of it are in use: the sizes share its face, each
// keeping its own metrics and glyphs whichever was used last, and the file closes with the last.
TEST(FontFaceTest, AFileOpensOnceForAllItsSizes) {
    const std::string system = systemFontFile();
    ASSERT_FALSE(system.empty());
    // A copy no other font uses.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("felt-fontface-" + std::to_string(::getpid()) + ".otf");
    std::filesystem::copy_file(system, file, std::filesystem::copy_options::overwrite_existing);
    const int before = felt::FontFace::openFiles();
    std::unique_ptr<felt::FontFace> small = felt::FontFace::open(file, 13);
    const felt::FontFace::GlyphBitmap first = small->render(U'g');
    std::unique_ptr<felt::FontFace> large = felt::FontFace::open(file, 71);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(felt::FontFace::openFiles(), before + 1);
    const felt::FontFace::GlyphBitmap big = large->render(U'g');
    const felt::FontFace::GlyphBitmap again = small->render(U'g');
    EXPECT_EQ(again.image.pixels, first.image.pixels);
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.top, first.top);
    EXPECT_EQ(again.advance, first.advance);
    EXPECT_GT(big.image.height, 3 * first.image.height);
    EXPECT_GT(large->ascent(), 3 * small->ascent());
    EXPECT_GT(large->lineSkip(), 3 * small->lineSkip());
    EXPECT_TRUE(small->hasGlyph(U'g'));
    small.reset();
    EXPECT_EQ(felt::FontFace::openFiles(), before + 1);
    large.reset();
    EXPECT_EQ(felt::FontFace::openFiles(), before);
    EXPECT_EQ(felt::FontFace::open("/nonexistent/font.otf", 12), nullptr);
    std::filesystem::remove(file);
    felt::Director::destroyInstance();
}

}  // namespace
