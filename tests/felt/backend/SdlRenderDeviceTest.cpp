#include "felt/backend/SdlRenderDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "felt/render/Image.h"

using namespace felt;

namespace {

// The window's size when the 640 x 960 design is shown at 0.96: every blit is scaled, as in the game.
constexpr int kWidth = 614, kHeight = 921;

Image pattern(int w, int h, bool holes, std::uint32_t seed) {
    Image image(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto noise = static_cast<std::uint8_t>(random());
            const std::uint8_t alpha = !holes ? 255 : (x + y) % 7 == 0 ? 0 : (x * y) % 5 == 0 ? 128 : 255;
            image.setPixel(
                x, y,
                {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 3 ^ x), noise, alpha});
        }
    return image;
}

// One textured quad of a frame: where (pixels), turned by `angle`, tinted, from the part `uv`.
struct Quad {
    int texture = 0;  // index into the textures of the test, -1 for a solid quad
    float x = 0, y = 0, w = 0, h = 0, angle = 0;
    Color4B color{255, 255, 255, 255};
    Rect uv{0, 0, 1, 1};
    BlendMode blend = BlendMode::ALPHA;
};

// Draws frames on two devices of the same size, one redrawing in part and one redrawing whole, and
// compares the outputs pixel for pixel.
class PartialRedraws : public ::testing::Test {
protected:
    void SetUp() override {
        partial_ = SdlRenderDevice::createOffscreen(kWidth, kHeight);
        whole_ = SdlRenderDevice::createOffscreen(kWidth, kHeight);
        ASSERT_TRUE(partial_ && whole_);
        partial_->setPartialRedraws(true);
        ASSERT_TRUE(partial_->hasPartialRedraws());
        ASSERT_FALSE(whole_->hasPartialRedraws());
        images_ = {pattern(640, 960, false, 1), pattern(97, 137, true, 2), pattern(64, 64, true, 3),
                   pattern(120, 40, false, 4)};
        for (const Image& image : images_) {
            partialTextures_.push_back(partial_->createTexture(image));
            wholeTextures_.push_back(whole_->createTexture(image));
        }
    }

    // Quads of one texture and blend in a row go out as one call, as the engine's renderer batches.
    void drawFrame(SdlRenderDevice& device, const std::vector<void*>& textures,
                   const std::vector<Quad>& quads) {
        device.setTarget(nullptr);
        device.clear({0, 0, 0, 255});
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        int texture = -2;
        BlendMode blend = BlendMode::ALPHA;
        const auto flush = [&] {
            if (!vertices.empty())
                device.drawTriangles(texture >= 0 ? textures[texture] : nullptr, blend, vertices.data(),
                                     static_cast<int>(vertices.size()), indices.data(),
                                     static_cast<int>(indices.size()));
            vertices.clear();
            indices.clear();
        };
        for (const Quad& q : quads) {
            if (q.texture != texture || q.blend != blend) flush();
            texture = q.texture;
            blend = q.blend;
            const float c = std::cos(q.angle), s = std::sin(q.angle);
            const float px[4] = {0, q.w, q.w, 0}, py[4] = {q.h, q.h, 0, 0};
            const float u[4] = {q.uv.getMinX(), q.uv.getMaxX(), q.uv.getMaxX(), q.uv.getMinX()};
            const float v[4] = {q.uv.getMaxY(), q.uv.getMaxY(), q.uv.getMinY(), q.uv.getMinY()};
            const int base = static_cast<int>(vertices.size());
            for (int i = 0; i < 4; ++i)
                vertices.push_back({q.x + px[i] * c - py[i] * s, q.y + px[i] * s + py[i] * c, q.color.r,
                                    q.color.g, q.color.b, q.color.a, u[i], v[i]});
            for (int i : {0, 1, 3, 1, 2, 3}) indices.push_back(base + i);
        }
        flush();
        device.present();
    }

    // The frame on both devices; the pixels agree everywhere.
    void expectSame(const std::vector<Quad>& quads, const char* what) {
        drawFrame(*partial_, partialTextures_, quads);
        drawFrame(*whole_, wholeTextures_, quads);
        Image a, b;
        ASSERT_TRUE(partial_->readPixels(a));
        ASSERT_TRUE(whole_->readPixels(b));
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        std::size_t differ = 0;
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;  // where they differ
        for (std::size_t i = 0; i < a.pixels.size(); i += 4)
            if (std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0) {
                ++differ;
                const int x = static_cast<int>(i / 4) % kWidth, y = static_cast<int>(i / 4) / kWidth;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        EXPECT_EQ(differ, 0u) << what << ", within " << x0 << "," << y0 << " - " << x1 << "," << y1;
    }

    std::unique_ptr<SdlRenderDevice> partial_, whole_;
    std::vector<Image> images_;
    std::vector<void*> partialTextures_, wholeTextures_;
};

// A table: the background scaled over the output, a top bar, a label of small quads, cards (some
// turned, tinted or fading), a solid veil, a glow added on.
std::vector<Quad> table(std::mt19937& random) {
    std::vector<Quad> quads;
    quads.push_back({0, 0, 0, kWidth, kHeight});
    quads.push_back({-1, 0, 0, kWidth, 67, 0, {0, 0, 0, 120}});
    for (int i = 0; i < 5; ++i)
        quads.push_back({2,
                         280.3f + i * 13.1f,
                         21.6f,
                         12.2f,
                         24.7f,
                         0,
                         {255, 255, 255, 255},
                         Rect(0.1f * i, 0.2f, 0.19f, 0.5f)});
    std::uniform_real_distribution<float> across(-40, kWidth), down(80, kHeight);
    for (int i = 0; i < 28; ++i) {
        Quad card{1, across(random), down(random), 93.1f, 131.4f};
        if (i % 5 == 0) card.angle = 0.2f + i * 0.01f;
        if (i % 7 == 0) card.color = {128, 128, 128, 255};
        if (i % 9 == 0) card.color = {255, 255, 255, 200};
        quads.push_back(card);
    }
    quads.push_back({3, 200.5f, 860.2f, 115.2f, 38.4f});
    quads.push_back({2, 300, 400, 60, 60, 0, {255, 200, 100, 180}, Rect(0, 0, 1, 1), BlendMode::ADDITIVE});
    return quads;
}

TEST_F(PartialRedraws, GiveThePixelsOfAWholeRedrawAndDrawOnlyWhatChanged) {
    std::mt19937 random(20261223);
    std::vector<Quad> quads = table(random);
    expectSame(quads, "first frame");
    const std::int64_t whole = std::int64_t(kWidth) * kHeight;
    EXPECT_EQ(partial_->getLastDrawnArea(), whole);

    expectSame(quads, "nothing changed");
    EXPECT_EQ(partial_->getLastDrawnArea(), 0);

    // The clock's label: one glyph changes, then another, many times. The first tick draws the
    // frame whole and reads the cache of the draws under the label on the way; it serves every
    // tick after.
    for (int tick = 0; tick < 12; ++tick) {
        quads[2 + tick % 5].uv = Rect(0.05f * tick, 0.3f, 0.19f, 0.5f);
        expectSame(quads, "a label's glyph");
        if (tick == 0) continue;
        EXPECT_GT(partial_->getLastDrawnArea(), 0);
        EXPECT_LT(partial_->getLastDrawnArea(), 2000);
    }

    // Cards moving across others, turned ones among them, over the edges of the output: a card
    // at a time, an added glow moving, and several far apart at once. Each frame is drawn in part
    // where the cache holds what lies under the change, and otherwise whole (reading the cache
    // anew on the way): a different card each time here.
    std::uniform_real_distribution<float> step(-30, 30);
    for (int frame = 0; frame < 44; ++frame) {
        const bool several = frame % 4 == 3, glow = frame % 4 == 1;
        if (glow) quads.back().x = 100 + frame * 6.5f;
        for (int k = 0; !glow && k < (several ? 3 : 1); ++k) {
            Quad& card = quads[7 + (frame * 5 + k * 11) % 28];
            card.x += step(random);
            card.y += step(random);
            if (frame % 5 == 0) card.angle += 0.05f;
        }
        expectSame(quads, several ? "several cards moving" : glow ? "the glow moving" : "a card moving");
    }
    // The same card moving on: in part.
    for (int frame = 0; frame < 6; ++frame) {
        quads[9].x += 4;
        quads[9].y -= 3;
        expectSame(quads, "one card moving on");
        if (frame > 0) EXPECT_LT(partial_->getLastDrawnArea(), whole / 3) << "frame " << frame;
    }

    // A card fading out, then gone; the label's texture changed in place; a new card on top.
    for (int frame = 0; frame < 5; ++frame) {
        quads[20].color.a = static_cast<std::uint8_t>(200 - frame * 40);
        expectSame(quads, "a fading card");
    }
    quads.erase(quads.begin() + 20);
    expectSame(quads, "a card taken away");
    images_[2].setPixel(3, 3, {1, 2, 3, 4});
    partial_->updateTexture(partialTextures_[2], images_[2]);
    whole_->updateTexture(wholeTextures_[2], images_[2]);
    expectSame(quads, "a texture's pixels changed");
    quads.push_back({1, 250.7f, 300.2f, 93.1f, 131.4f, 0.3f});
    expectSame(quads, "a card added on top");

    // A dialog opening on top (a veil over everything, a panel) draws onto what is there, fades in,
    // and closes again.
    const std::size_t table = quads.size();
    quads.push_back({-1, 0, 0, kWidth, kHeight, 0, {0, 0, 0, 40}});
    quads.push_back(
        {0, 60.5f, 260.2f, 490.1f, 400.3f, 0, {255, 255, 255, 255}, Rect(0.2f, 0.3f, 0.5f, 0.4f)});
    quads.push_back({2, 200.5f, 400.2f, 40.1f, 30.3f});
    expectSame(quads, "a dialog opening");
    for (int frame = 0; frame < 3; ++frame) {
        quads[table].color.a = static_cast<std::uint8_t>(60 + 20 * frame);
        expectSame(quads, "a dialog fading in");
    }
    quads.resize(table);
    expectSame(quads, "the dialog closed");

    // The whole table changed: drawn whole. The next changes are small ones again, over the new
    // table: the card on top (the last draw, which the cache of the draws before it had reached),
    // a card under it, the label.
    quads[0].uv = Rect(0.01f, 0.01f, 0.98f, 0.98f);
    expectSame(quads, "the background moved");
    EXPECT_EQ(partial_->getLastDrawnArea(), whole);
    quads.back().x += 5;
    expectSame(quads, "the top card on the new background");  // drawn whole, reading the cache
    quads.back().x += 5;
    expectSame(quads, "the top card again");
    EXPECT_LT(partial_->getLastDrawnArea(), whole);
    quads[12].x += 5;
    expectSame(quads, "a card on the new background");
    quads[12].x += 5;
    expectSame(quads, "that card again");
    EXPECT_LT(partial_->getLastDrawnArea(), whole);
    quads[3].uv = Rect(0.5f, 0.3f, 0.19f, 0.5f);
    expectSame(quads, "the label on the new background");
    quads[0].uv = Rect(0, 0, 1, 1);
    expectSame(quads, "and back");
}

// Frames that draw into a texture, or change one, between their draws: the pixels of drawing at once;
// the next frames go on in part.
TEST_F(PartialRedraws, TexturesDrawnIntoOrChangedBetweenTheDrawsOfAFrame) {
    std::mt19937 random(7);
    std::vector<Quad> quads = table(random);
    expectSame(quads, "first frame");
    void* partialTarget = partial_->createTargetTexture(64, 64);
    void* wholeTarget = whole_->createTargetTexture(64, 64);
    ASSERT_TRUE(partialTarget && wholeTarget);
    for (int round = 0; round < 3; ++round) {
        for (auto [device, target, texture] : {std::tuple{partial_.get(), partialTarget, partialTextures_[1]},
                                               std::tuple{whole_.get(), wholeTarget, wholeTextures_[1]}}) {
            device->setTarget(nullptr);
            device->clear({0, 0, 0, 255});
            const Vertex v[4] = {{0, 0, 255, 255, 255, 255, 0, 0},
                                 {64, 0, 255, 255, 255, 255, 1, 0},
                                 {64, 64, 255, 255, 255, 255, 1, 1},
                                 {0, 64, 255, 255, 255, 255, 0, 1}};
            const int ix[6] = {0, 1, 3, 1, 2, 3};
            device->drawTriangles(texture, BlendMode::ALPHA, v, 4, ix, 6);
            device->setTarget(target);
            device->clear({static_cast<std::uint8_t>(50 * round), 0, 0, 255});
            device->setTarget(nullptr);
            Vertex w[4];
            std::copy(v, v + 4, w);
            for (Vertex& p : w) p.x += 100 + round;
            device->drawTriangles(target, BlendMode::ALPHA, w, 4, ix, 6);
            device->present();
        }
        Image a, b;
        ASSERT_TRUE(partial_->readPixels(a));
        ASSERT_TRUE(whole_->readPixels(b));
        EXPECT_EQ(a.pixels, b.pixels) << "round " << round;
    }
    // A texture changed between two draws of one frame (a label rasterising a glyph into the page a
    // label before it drew from): the first draw shows the old pixels, the second the new ones.
    for (int round = 0; round < 2; ++round) {
        images_[2].setPixel(10 + round, 10, {9, 8, 7, 255});
        for (auto [device, texture] :
             {std::pair{partial_.get(), partialTextures_[2]}, std::pair{whole_.get(), wholeTextures_[2]}}) {
            device->setTarget(nullptr);
            device->clear({0, 0, 0, 255});
            Vertex v[4] = {{10, 10, 255, 255, 255, 255, 0, 0},
                           {74, 10, 255, 255, 255, 255, 1, 0},
                           {74, 74, 255, 255, 255, 255, 1, 1},
                           {10, 74, 255, 255, 255, 255, 0, 1}};
            const int ix[6] = {0, 1, 3, 1, 2, 3};
            device->drawTriangles(texture, BlendMode::ALPHA, v, 4, ix, 6);
            device->updateTexture(texture, images_[2]);
            for (Vertex& p : v) p.x += 100;
            device->drawTriangles(texture, BlendMode::ALPHA, v, 4, ix, 6);
            device->present();
        }
        Image a, b;
        ASSERT_TRUE(partial_->readPixels(a));
        ASSERT_TRUE(whole_->readPixels(b));
        EXPECT_EQ(a.pixels, b.pixels) << "a texture changed in the frame, round " << round;
    }
    expectSame(quads, "after the texture frames");
    quads[9].x += 12;
    expectSame(quads, "a part again");
    quads[9].x += 12;
    expectSame(quads, "a part again");
    EXPECT_LT(partial_->getLastDrawnArea(), std::int64_t(kWidth) * kHeight);
}

}  // namespace
