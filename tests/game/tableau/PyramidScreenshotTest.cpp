// A fixed deal drawn headless in every face style and card back: the pyramid in its seven rows, the
// stock face down and two waste cards. The pictures are written for a look
// ($TMPDIR/tavolin8-screens/); the first style and back are compared with a golden image
// (regenerate it with TAVOLIN8_UPDATE_GOLDEN=1 after an intended change of the artwork).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/ImageFile.h"
#include "felt/scene/Sprite.h"
#include "game/tableau/TableauFixture.h"
#include "stock/Deck.h"
#include "store/Settings.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(__FILE__).parent_path() / "golden" / "pyramid_face0_back0.png";

class PyramidScreenshotTest : public tableautest::TableauFixture {
protected:
    void SetUp() override {
        TableauFixture::SetUp();
        auto view = std::make_unique<felt::HeadlessView>();
        headless = view.get();
        director->setView(std::move(view));
    }

    // The table of one style: background, the stock pile, a dealt pyramid and two waste cards.
    felt::Image table(int face, int back) {
        layer->removeAllChildren();
        CardSprite::setFaceType(static_cast<Settings::CardFaceType>(face));
        CardSprite::sBgPath = Settings::getBgPresetFilePath(true, back, false);
        CardSprite::sbHasBgRect = false;
        if (felt::Sprite* background = felt::Sprite::create(Settings::getBgPresetFilePath(false, 0, false))) {
            background->setPosition(320, 480);
            layer->addChild(background, -1);
        }
        CardSprite* stock = CardSprite::create(Card(1, Card::CLUBS));  // face down
        stock->setPosition(540, 150);
        layer->addChild(stock);

        std::vector<Card> pack;
        for (int suit = 0; suit < 4; ++suit) {
            for (int n = 1; n <= 13; ++n) pack.emplace_back(n, static_cast<Card::Type>(suit));
        }
        std::shuffle(pack.begin(), pack.end(), std::mt19937(8));
        pyramid = std::make_unique<Pyramid>(layer);
        for (int y = 0, k = 0; y < 7; ++y) {
            for (int i = 0; i <= y; ++i, ++k) {
                pack[k].status = Card::OPENED;
                pyramid->initAdd(320 - 90.0f * y / 2 + 90.0f * i, y, CardSprite::create(pack[k]), {100, 150});
            }
        }
        pyramid->initEnd();
        Deck deck(layer, {100, 150}, {200, 150});
        for (int k = 28; k < 52; ++k) deck.add(pack[k]);
        bool recycled = false;
        deck.draw(0.07f, recycled);
        settle();
        deck.draw(0.07f, recycled);
        settle();
        return headless->capture();
    }

    felt::HeadlessView* headless = nullptr;
};

TEST_F(PyramidScreenshotTest, EveryFaceStyleAndBack) {
    const fs::path out = fs::temp_directory_path() / "tavolin8-screens";
    fs::create_directories(out);
    for (int face = 0; face < 4; ++face) {
        for (int back = 0; back < 3; ++back) {
            SCOPED_TRACE(testing::Message() << "face " << face << " back " << back);
            const felt::Image image = table(face, back);
            ASSERT_EQ(image.width, 640);
            ASSERT_EQ(image.height, 960);
            const std::string name =
                "pyramid_face" + std::to_string(face) + "_back" + std::to_string(back) + ".png";
            EXPECT_TRUE(felt::saveImagePng(image, (out / name).string()));
            // The apex card (320, 780 in design points, y up) covers the table there.
            const felt::Color4B apex = image.pixelAt(320, 960 - 780 - 40);
            const felt::Color4B table = image.pixelAt(320, 20);
            EXPECT_NE(apex, table);
        }
    }
    CardSprite::setFaceType(Settings::FACE0);
}

// Every 2 x 2 block averaged: the golden image stays small and ignores single-pixel rounding.
felt::Image halved(const felt::Image& full) {
    felt::Image half(full.width / 2, full.height / 2);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const felt::Color4B c = full.pixelAt(2 * x + dx, 2 * y + dy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                }
            }
            half.setPixel(x, y, felt::Color4B(sum[0] / 4, sum[1] / 4, sum[2] / 4, sum[3] / 4));
        }
    }
    return half;
}

TEST_F(PyramidScreenshotTest, MatchesTheGoldenImage) {
    const felt::Image image = halved(table(0, 0));
    if (std::getenv("TAVOLIN8_UPDATE_GOLDEN")) {
        fs::create_directories(kGolden.parent_path());
        ASSERT_TRUE(felt::saveImagePng(image, kGolden.string()));
    }
    const std::optional<felt::Image> golden = felt::loadImageFile(kGolden.string());
    ASSERT_TRUE(golden.has_value()) << kGolden;
    ASSERT_EQ(golden->width, image.width);
    ASSERT_EQ(golden->height, image.height);
    // Small tolerance: rounding in blending may differ a little between library versions.
    long long different = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const felt::Color4B a = image.pixelAt(x, y), b = golden->pixelAt(x, y);
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (d > 24) ++different;
        }
    }
    EXPECT_LT(different, image.width * image.height / 200) << "pixels that differ from " << kGolden;
}

}  // namespace
