// Drawing cost of the engine against the same quads handed to SDL_RenderGeometry in one call, on
// the headless software renderer, side by side. Sprites come from one atlas so the engine batches
// them into one call as well; the difference is the engine's per-sprite work (tree walk,
// transforms, batching).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <random>
#include <vector>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/core/Director.h"
#include "felt/render/Renderer.h"
#include "felt/render/Texture.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "felt/scene/Sprite.h"
#include "felt/scene/SpriteFrame.h"

namespace {

// At four vertices and six indices a quad, the direct call gets 8,000 vertices and 12,000 indices.
constexpr int kSprites = 2000;

// Sets up a director with a headless view and a scene of sprites, plus the same quads as plain
// arrays. The pointers are borrowed and hold only while this director lives; as the director is a
// single shared instance, two fixtures can't exist side by side.
struct Fixture {
    felt::HeadlessView* view = nullptr;
    felt::SdlRenderDevice* device = nullptr;
    felt::Scene* scene = nullptr;
    std::vector<felt::Vertex> vertices;  // the same quads, for the direct call
    std::vector<int> indices;

    // `side`: the drawn size of a sprite in points (pixels).
    explicit Fixture(float side) {
        felt::Director::destroyInstance();
        felt::Director* director = felt::Director::getInstance();
        auto headless = std::make_unique<felt::HeadlessView>();
        // Taken before the move into the director below, which leaves the local pointer empty.
        view = headless.get();
        device = static_cast<felt::SdlRenderDevice*>(headless->getRenderDevice());
        director->setView(std::move(headless));

        // A 512 x 512 atlas of 64 frames of 64 x 64.
        felt::Image pixels(512, 512);
        // The casts keep the low eight bits, so the pattern repeats after 256 pixels (x = 300
        // gives red 44). Alpha is 255 throughout.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                pixels.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255});
        felt::Texture* atlas = felt::Texture::createWithImage(std::move(pixels));
        std::vector<felt::SpriteFrame*> frames;
        // Eight frames to a row, numbered along the row first: frame 10 is column 2, row 1, at
        // (128, 64).
        for (int i = 0; i < 64; ++i)
            frames.push_back(
                felt::SpriteFrame::create(atlas, felt::Rect(float(i % 8 * 64), float(i / 8 * 64), 64, 64)));

        scene = felt::Scene::create();
        director->runScene(scene);
        // The fixed seed gives the engine and the direct benchmark the same positions for a given
        // size, so their times can be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0, 640), y(0, 960);
        const felt::Transform2D projection = director->getProjection();
        for (int i = 0; i < kSprites; ++i) {
            felt::SpriteFrame* frame = frames[i % frames.size()];
            felt::Sprite* sprite = felt::Sprite::createWithSpriteFrame(frame);
            // Frames are 64 wide, so side / 64 is the scale: 8 gives 0.125 and 48 gives 0.75.
            sprite->setScale(side / 64);
            sprite->setPosition(x(random), y(random));
            scene->addChild(sprite, i % 3);
            // The quad the engine makes for it, built once.
            const felt::Transform2D t = projection * sprite->getNodeToParentTransform();
            const felt::Rect r = frame->getRect();
            // Texture coordinates are fractions of the 512-pixel atlas: frame 10 spans u 0.25 to
            // 0.375 and v 0.125 to 0.25.
            const float u0 = r.getMinX() / 512, u1 = r.getMaxX() / 512, v0 = r.getMinY() / 512,
                        v1 = r.getMaxY() / 512;
            const felt::Vec2 p[4] = {t.apply({0, 0}), t.apply({64, 0}), t.apply({64, 64}), t.apply({0, 64})};
            // Must be read before the four vertices are appended, as it is the index of the first
            // of them. The corners at local y = 0 take v1 and those at y = 64 take v0, because v
            // runs against the sprite's own y axis.
            const int base = static_cast<int>(vertices.size());
            vertices.push_back({p[0].x, p[0].y, 255, 255, 255, 255, u0, v1});
            vertices.push_back({p[1].x, p[1].y, 255, 255, 255, 255, u1, v1});
            vertices.push_back({p[2].x, p[2].y, 255, 255, 255, 255, u1, v0});
            vertices.push_back({p[3].x, p[3].y, 255, 255, 255, 255, u0, v0});
            // Two triangles sharing the diagonal from corner 1 to corner 3; the second sprite,
            // with base 4, adds 4 5 7 and 5 6 7.
            for (int k : {0, 1, 3, 1, 2, 3}) indices.push_back(base + k);
        }
        felt::AutoreleasePool::shared().drain();
    }
    ~Fixture() { felt::Director::destroyInstance(); }

    // Goes to the renderer directly instead of through drawFrame, which draws nothing when the
    // scene is unchanged; this way each call walks the tree and draws it in full.
    void drawEngine() {
        felt::Director* director = felt::Director::getInstance();
        felt::Renderer& renderer = director->getRenderer();
        device->setTarget(nullptr);
        device->clear({0, 0, 0, 255});
        renderer.begin(*device, director->getProjection());
        scene->visit(renderer, director->getProjection(), 255);
        renderer.end();
    }

    // Clears to the same opaque black as drawEngine, so both sides carry that cost.
    void drawDirect(SDL_Texture* texture) {
        auto* sdl = static_cast<SDL_Renderer*>(device->getSdlRenderer());
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // The cast relies on felt::Vertex having the memory layout of SDL_Vertex: two position
        // floats, four colour bytes, two texture floats. Reordering or adding a field there would
        // still compile but draw garbage.
        SDL_RenderGeometry(sdl, texture, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                           static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }
};

void engineDraw(benchmark::State& state) {
    Fixture fixture(static_cast<float>(state.range(0)));
    // An untimed first draw keeps one-time work, such as uploading the atlas, out of the loop.
    fixture.drawEngine();
    for (auto _ : state) fixture.drawEngine();
    state.counters["draw_calls"] = double(felt::Director::getInstance()->getRenderer().getDrawCalls());
    state.counters["quads"] = double(felt::Director::getInstance()->getRenderer().getQuads());
}

void directDraw(benchmark::State& state) {
    Fixture fixture(static_cast<float>(state.range(0)));
    fixture.drawEngine();  // uploads the atlas
    // The sprites share one atlas, so the first child's texture serves for the whole vertex list.
    auto* sprite = static_cast<felt::Sprite*>(fixture.scene->getChildren().front());
    auto* texture = static_cast<SDL_Texture*>(sprite->getTexture()->handleFor(*fixture.device));
    for (auto _ : state) fixture.drawDirect(texture);
}

// The engine's frame at rest: nothing changed, nothing is drawn.
void restingFrame(benchmark::State& state) {
    Fixture fixture(16);
    felt::Director* director = felt::Director::getInstance();
    // The new scene still has to be drawn once; spending that frame here leaves only unchanged
    // frames in the loop.
    director->drawFrame(1.0f / 60);
    for (auto _ : state) director->drawFrame(1.0f / 60);
}

// A clock label changed every frame: layout from the glyph cache plus drawing its quads.
void clockLabel(benchmark::State& state) {
    Fixture fixture(16);
    felt::Label* label = felt::Label::createWithSystemFont("00:00", 28);
    fixture.scene->addChild(label);
    felt::Renderer& renderer = felt::Director::getInstance()->getRenderer();
    int second = 0;
    for (auto _ : state) {
        char text[8];
        // Minutes wrap at 100, which keeps the text at five characters plus the terminator: 125
        // gives 02:05, and 6000 starts again at 00:00.
        std::snprintf(text, sizeof text, "%02d:%02d", second / 60 % 100, second % 60);
        ++second;
        label->setString(text);
        renderer.begin(*fixture.device, felt::Director::getInstance()->getProjection());
        // Visits the label alone, not the scene, so the fixture's 2,000 sprites stay out of the
        // time.
        label->visit(renderer, felt::Director::getInstance()->getProjection(), 255);
        renderer.end();
    }
}

}  // namespace

// The argument is the sprite's side. From 8 to 48 the area grows 36 times while the sprite count
// stays the same, which helps to tell filling cost from per-sprite cost.
BENCHMARK(engineDraw)->Arg(8)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(directDraw)->Arg(8)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(restingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(clockLabel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
