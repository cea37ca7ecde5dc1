#include "felt/scene/Label.h"

#include <gtest/gtest.h>

#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        director_ = Director::getInstance();
        auto view = std::make_unique<HeadlessView>();
        view_ = view.get();
        director_->setView(std::move(view));
        scene_ = Scene::create();
        director_->runScene(scene_);
    }
    void TearDown() override { Director::destroyInstance(); }

    Director* director_ = nullptr;
    HeadlessView* view_ = nullptr;
    Scene* scene_ = nullptr;
};

TEST_F(LabelTest, TextIsLaidOutAgainOnlyWhenItChanges) {
    Label* label = Label::createWithSystemFont("00:00", 28);
    ASSERT_NE(label, nullptr);
    scene_->addChild(label);
    view_->capture();
    const std::size_t layouts = label->getLayoutCount();
    EXPECT_EQ(layouts, 1u);

    label->setString("00:00");
    label->setTextColor({255, 255, 255, 255});
    view_->capture();
    EXPECT_EQ(label->getLayoutCount(), layouts);

    // The clock: new strings of known glyphs place quads but rasterise nothing new.
    label->setString("01:23");
    view_->capture();
    Font* font = Font::get(label->getFontFile(), 28);
    const std::size_t rasterised = font->getRasterisedCount();
    for (const char* text : {"03:21", "12:30", "21:03", "00:12"}) {
        label->setString(text);
        view_->capture();
    }
    EXPECT_EQ(label->getLayoutCount(), layouts + 5);
    EXPECT_EQ(font->getRasterisedCount(), rasterised);
}

TEST_F(LabelTest, LinesJapaneseAndBoxes) {
    Label* one = Label::createWithSystemFont("Retry", 30);
    Label* two = Label::createWithSystemFont("Retry\nNew game", 30);
    Label* japanese = Label::createWithSystemFont("もう一度", 30);
    ASSERT_TRUE(one && two && japanese);
    EXPECT_EQ(one->getStringNumLines(), 1);
    EXPECT_EQ(two->getStringNumLines(), 2);
    EXPECT_GT(two->getContentSize().height, one->getContentSize().height * 1.8f);
    EXPECT_GT(two->getContentSize().width, one->getContentSize().width);
    // Four full-width characters are about four ems wide.
    EXPECT_NEAR(japanese->getContentSize().width, 120, 8);

    // A box keeps its size and wraps what does not fit.
    Label* boxed = Label::createWithSystemFont("a few words that will not fit", 24, {120, 200},
                                               TextHAlignment::CENTER, TextVAlignment::CENTER);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getContentSize(), Size(120, 200));
    EXPECT_GT(boxed->getStringNumLines(), 1);

    // A font that cannot be opened still gives a label, one that draws nothing.
    Label* fontless = Label::createWithTTF("x\ny", "/nonexistent/font.ttf", 20);
    ASSERT_NE(fontless, nullptr);
    EXPECT_EQ(fontless->getContentSize(), Size(0, 40));
    // Malformed UTF-8 is shown as replacement characters, not a failure.
    Label* bad = Label::createWithSystemFont(std::string("ok\xff\xc3"), 20);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->getStringNumLines(), 1);
}

TEST_F(LabelTest, GlyphsAreDrawnInTheTextColour) {
    Label* label = Label::createWithSystemFont("■■■", 60);
    ASSERT_NE(label, nullptr);
    label->setTextColor({0, 255, 0, 255});
    label->setPosition(320, 480);
    scene_->addChild(label);
    const Image image = view_->capture();
    // Inside the label's box: full green where the squares are, never another hue.
    const Rect box = label->getBoundingBox();
    int full = 0;
    for (int y = int(960 - box.getMaxY()); y < int(960 - box.getMinY()); ++y) {
        for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
            const Color4B c = image.pixelAt(x, y);
            ASSERT_EQ(c.r, 0);
            ASSERT_EQ(c.b, 0);
            full += c.g == 255;
        }
    }
    EXPECT_GT(full, 3 * 20 * 20);
    EXPECT_EQ(image.pixelAt(10, 10), Color4B(0, 0, 0, 255));
}

}  // namespace

namespace {

// Ink pixels (not the black clear colour) in a band of the frame.
int inkIn(const Image& image, int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x) ink += image.pixelAt(x, y).r > 128 ? 1 : 0;
    return ink;
}

TEST_F(LabelTest, GlyphsFirstRasterisedByALaterLabelInTheSameFrameAreDrawn) {
    // Two labels of one font share a glyph page: the second one rasterises new glyphs after the first
    // one's quads were batched with that page.
    Label* first = Label::createWithSystemFont("e", 40);
    Label* second = Label::createWithSystemFont("Wqzkj", 40);
    first->setPosition(320, 900);
    second->setPosition(320, 100);
    scene_->addChild(first);
    scene_->addChild(second);
    const Image once = view_->capture();
    const Image again = view_->capture();
    EXPECT_GT(inkIn(once, 820, 900), 100) << "the second label is missing its new glyphs";
    EXPECT_EQ(inkIn(once, 820, 900), inkIn(again, 820, 900));
}

}  // namespace

namespace {

// The rows of the top two thirds of `image` that hold ink (not the clear colour): first and one past
// the last.
std::pair<int, int> inkRows(const Image& image) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height * 2 / 3; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixelAt(x, y).r > 128) {
                if (top < 0) top = y;
                bottom = y + 1;
                break;
            }
    return {top, bottom};
}

// Text in a view of twice the pixels: laid out as at 1x (the same content size, so every layout
// around it holds), drawn from glyphs rasterised at twice the size, and drawn again at 1x in a 1x
// view without being laid out again.
TEST_F(LabelTest, TextIsRasterisedAtTheSizeItHasOnTheScreen) {
    constexpr int kSize = 27;  // a size no other test uses, so the font caches start empty
    Label* oneX = Label::createWithSystemFont("Hg Ab", kSize);
    ASSERT_NE(oneX, nullptr);
    const Size points = oneX->getContentSize();
    const std::pair<int, int> rows1 = [&] {
        oneX->setPosition(320, 480);
        scene_->addChild(oneX);
        return inkRows(view_->capture());
    }();
    oneX->removeFromParent();

    Font* design = Font::get(oneX->getFontFile(), kSize);
    ASSERT_NE(design, nullptr);
    const std::size_t designGlyphs = design->getRasterisedCount();

    auto twice = std::make_unique<HeadlessView>(1280, 1920);
    HeadlessView* view2 = twice.get();
    director_->setView(std::move(twice));
    Label* label = Label::createWithSystemFont("Hg Ab", kSize);
    Label* other = Label::createWithSystemFont("xyz", kSize);  // glyphs the 1x label did not have
    ASSERT_TRUE(label && other);
    label->setPosition(320, 480);
    other->setPosition(320, 100);
    scene_->addChild(label);
    scene_->addChild(other);
    EXPECT_EQ(label->getContentSize(), points);
    const std::size_t layouts = label->getLayoutCount();
    const std::pair<int, int> rows2 = inkRows(view2->capture());
    const std::shared_ptr<Font> big = Font::forScale(label->getFontFile(), kSize, 2);
    EXPECT_EQ(big->getPixelSize(), 2 * kSize);
    EXPECT_GE(big->getRasterisedCount(), 5u) << "its glyphs come from the 54-pixel font";
    EXPECT_EQ(design->getRasterisedCount(), designGlyphs) << "the 27-pixel font only measured 'xyz'";
    // Twice the height in pixels, within what hinting at each size rounds.
    const float heightRatio = float(rows2.second - rows2.first) / float(rows1.second - rows1.first);
    EXPECT_NEAR(heightRatio, 2.0f, 0.16f);
    EXPECT_NEAR(rows2.first, 2 * rows1.first, 3);

    // Into a 1x view again: the glyphs of the design size, the same layout.
    auto back = std::make_unique<HeadlessView>();
    HeadlessView* view1 = back.get();
    director_->setView(std::move(back));
    other->removeFromParent();
    EXPECT_EQ(inkRows(view1->capture()), rows1);
    EXPECT_EQ(label->getLayoutCount(), layouts);
    scene_->addChild(other);
    view1->capture();
    EXPECT_EQ(design->getRasterisedCount(), designGlyphs + 3) << "now 'xyz' at 27 pixels too";
}

}  // namespace
