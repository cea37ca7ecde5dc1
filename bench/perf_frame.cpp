// Frames of the real game on the headless director (1/60 s per frame), played from
// tests/data/winnable.deal by the moves of tests/data/winnable.script to the clear display.
//
//   GameLogic/ClearDisplay   the logic of each frame of the first 10 s of the clear display (28 card
//                            bodies falling onto the floor, the last removals' particles, the clear
//                            panel): Director::drawFrame on the headless view, which draws nothing.
//                            Counters: mean_us, p99_us, max_us of those frames; busiest_us the
//                            slowest frame of the whole game, which is the one that builds the display.
//   GameDraw/<state>/engine  one frame drawn through the engine (tree walk, transforms, batching,
//                            the device's SDL_RenderGeometry calls) on SDL's software renderer,
//                            640 x 960, for the dealt table and for the clear display 2 s in; the
//                            states "table 2x" and "clear 2x" draw them at 1280 x 1920 (the 2x art,
//                            text rasterised at 2x);
//   GameDraw/<state>/direct  the same SDL_RenderGeometry calls (recorded from the engine's frame)
//                            made straight on SDL, and the ratio engine / direct measured in the
//                            same run (counter ratio), frames alternating;
//   GameDraw/<state>/walk    the engine's own work alone, on a device that draws nothing.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/automation/DealFile.h"
#include "desktop/automation/TableTargets.h"
#include "felt/action/ActionManager.h"
#include "felt/backend/HeadlessView.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/Renderer.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = felt::HeadlessView::kFrameSeconds;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game on a headless director in its own data directory, played move by move.
class PlayedGame {
public:
    // A view of `scale` times the design's pixels each way.
    explicit PlayedGame(int scale = 1) {
        dir_ = fs::temp_directory_path() / ("tavolin8-bench-frame-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        felt::FileService::shared().setWritablePath(dir_.string());
        felt::KeyValueStore::shared().reload();
        felt::Director::destroyInstance();
        director_ = felt::Director::getInstance();
        director_->setView(std::make_unique<felt::HeadlessView>(640 * scale, 960 * scale));
        director_->setDesignResolution(640, 960);
        const auto deal = automation::DealFile::read(TAVOLIN8_SOURCE_DIR "/tests/data/winnable.deal");
        if (!deal.error.empty()) return;
        director_->runScene(MainScene::createRetryGame(deal.cards));
        ok_ = automation::TableTargets::runningGame() != nullptr;
    }
    ~PlayedGame() {
        felt::Director::destroyInstance();
        felt::FileService::shared().setWritablePath("");
        std::error_code error;
        fs::remove_all(dir_, error);
    }
    bool ok() const { return ok_; }
    MainScene* game() const { return automation::TableTargets::runningGame(); }

    // One frame of logic, timed.
    void frame() {
        const auto begin = Clock::now();
        director_->drawFrame(kFrame);
        const double us = microseconds(Clock::now() - begin);
        frames_.push_back(us);
    }
    bool idle() const {
        if (director_->getActionManager()->getNumberOfActiveActions() > 0) return false;
        const MainScene* g = game();
        return !g || (!g->getAnimationCard() && !g->isMoveAnimating());
    }
    bool waitIdle() {
        for (int i = 0; i < 600; ++i) {
            if (idle()) return true;
            frame();
        }
        return false;
    }
    bool tap(felt::Vec2 point) {
        director_->getView()->touchBegan(0, point);
        frame();
        director_->getView()->touchEnded(0, point);
        return true;
    }
    // The winning moves: "tap-card NAME", "tap-node draw" and "idle" lines.
    bool playToTheEnd() {
        std::istringstream script(readFile(TAVOLIN8_SOURCE_DIR "/tests/data/winnable.script"));
        std::string line;
        while (std::getline(script, line)) {
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string command, what;
            words >> command >> what;
            if (command == "idle") {
                if (!waitIdle()) return false;
            } else if (command == "tap-card") {
                const auto card = automation::DealFile::cardFromName(what);
                const auto point = card ? automation::TableTargets::cardPoint(game(), *card) : std::nullopt;
                if (!point || !tap(*point)) return false;
            } else if (command == "tap-node") {
                felt::Node* control = automation::TableTargets::control(game(), what);
                if (!control || !tap(automation::TableTargets::centre(control))) return false;
            }
        }
        return game()->getMoveStatus() == MOVE_STATUS::CLEAR;
    }

    felt::Director* director() const { return director_; }
    std::vector<double>& frameTimes() { return frames_; }

private:
    fs::path dir_;
    felt::Director* director_ = nullptr;
    bool ok_ = false;
    std::vector<double> frames_;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

void ClearDisplayLogic(benchmark::State& state) {
    std::vector<double> clear, all;
    for (auto _ : state) {
        PlayedGame game;
        if (!game.ok() || !game.playToTheEnd()) {
            state.SkipWithError("the winning moves did not win");
            return;
        }
        const std::size_t start = game.frameTimes().size();
        for (int i = 0; i < 600; ++i) game.frame();
        const auto& times = game.frameTimes();
        clear.assign(times.begin() + static_cast<std::ptrdiff_t>(start), times.end());
        all = times;
        double total = 0;
        for (double us : clear) total += us;
        state.SetIterationTime(total / 1e6 / double(clear.size()));
    }
    double mean = 0;
    for (double us : clear) mean += us;
    mean /= double(std::max<std::size_t>(1, clear.size()));
    state.counters["mean_us"] = mean;
    state.counters["p99_us"] = percentile(clear, 0.99);
    state.counters["max_us"] = percentile(clear, 1.0);
    state.counters["busiest_us"] = percentile(all, 1.0);
    state.counters["frames"] = double(clear.size());
}
// One game per repetition (the time column is the mean frame of the display).
BENCHMARK(ClearDisplayLogic)
    ->Name("GameLogic/ClearDisplay")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// SDL's software renderer on its own surface (640 x 960, or 1280 x 1920 at 2x), through the engine's
// device, which can record the draw calls the engine makes.
class RecordingDevice : public felt::SdlRenderDevice {
public:
    struct Call {
        void* texture;
        felt::BlendMode blend;
        std::vector<felt::Vertex> vertices;
        std::vector<int> indices;
    };

    RecordingDevice(SDL_Surface* surface, SDL_Renderer* renderer)
        : SdlRenderDevice(renderer), surface_(surface), renderer_(renderer) {}
    ~RecordingDevice() override = default;

    void drawTriangles(TextureHandle texture, felt::BlendMode blend, const felt::Vertex* vertices,
                       int vertexCount, const int* indices, int indexCount) override {
        if (recording)
            calls.push_back({texture, blend, std::vector<felt::Vertex>(vertices, vertices + vertexCount),
                             std::vector<int>(indices, indices + indexCount)});
        SdlRenderDevice::drawTriangles(texture, blend, vertices, vertexCount, indices, indexCount);
    }

    // The recorded calls again, straight on SDL.
    void replay() {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const Call& call : calls) {
            const SDL_BlendMode mode =
                call.blend == felt::BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            auto* texture = static_cast<SDL_Texture*>(call.texture);
            if (texture)
                SDL_SetTextureBlendMode(texture, mode);
            else
                SDL_SetRenderDrawBlendMode(renderer_, mode);
            SDL_RenderGeometry(renderer_, texture, reinterpret_cast<const SDL_Vertex*>(call.vertices.data()),
                               static_cast<int>(call.vertices.size()), call.indices.data(),
                               static_cast<int>(call.indices.size()));
        }
    }

    bool recording = false;
    std::vector<Call> calls;

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

// A device that keeps nothing and draws nothing: what remains is the engine's own work.
class NullDevice : public felt::RenderDevice {
public:
    explicit NullDevice(int scale) : size_(640.0f * scale, 960.0f * scale) {}
    TextureHandle createTexture(const felt::Image&) override { return this; }
    TextureHandle createTargetTexture(int, int) override { return this; }
    void updateTexture(TextureHandle, const felt::Image&) override {}
    void destroyTexture(TextureHandle) override {}
    void setTarget(TextureHandle) override {}
    void clear(felt::Color4B) override {}
    void drawTriangles(TextureHandle, felt::BlendMode, const felt::Vertex* vertices, int, const int*,
                       int) override {
        benchmark::DoNotOptimize(vertices);
    }
    bool readPixels(felt::Image&) override { return false; }
    felt::Size getOutputSize() const override { return size_; }
    void present() override {}

private:
    felt::Size size_;
};

void engineFrame(felt::RenderDevice& device, felt::Renderer& renderer) {
    felt::Director* director = felt::Director::getInstance();
    const felt::Transform2D projection = director->getProjection();
    device.setTarget(nullptr);
    device.clear({0, 0, 0, 255});
    renderer.begin(device, projection);
    director->getRunningScene()->visit(renderer, projection, 255);
    renderer.end();
}

enum class Moment { TABLE, CLEAR };
enum class Way { ENGINE, DIRECT, WALK };

void GameDraw(benchmark::State& state, Moment moment, Way way, int scale = 1) {
    PlayedGame game(scale);
    if (!game.ok() || !game.waitIdle()) {
        state.SkipWithError("no dealt game");
        return;
    }
    if (moment == Moment::CLEAR) {
        if (!game.playToTheEnd()) {
            state.SkipWithError("the winning moves did not win");
            return;
        }
        for (int i = 0; i < 120; ++i) game.frame();
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 640 * scale, 960 * scale, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    felt::Renderer renderer;
    {
        RecordingDevice device(surface, sdl);
        NullDevice null(scale);
        engineFrame(device, renderer);  // uploads every texture
        device.recording = true;
        engineFrame(device, renderer);
        device.recording = false;
        const std::size_t calls = device.calls.size();
        double engineTotal = 0, directTotal = 0;
        for (auto _ : state) {
            if (way == Way::WALK) {
                engineFrame(null, renderer);
                continue;
            }
            const auto a = Clock::now();
            engineFrame(device, renderer);
            const auto b = Clock::now();
            device.replay();
            const auto c = Clock::now();
            engineTotal += microseconds(b - a);
            directTotal += microseconds(c - b);
            state.SetIterationTime(std::chrono::duration<double>(way == Way::ENGINE ? b - a : c - b).count());
        }
        if (way != Way::WALK && directTotal > 0) state.counters["ratio"] = engineTotal / directTotal;
        state.counters["draw_calls"] = double(calls);
        state.counters["quads"] = double(renderer.getQuads());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

BENCHMARK_CAPTURE(GameDraw, table / engine, Moment::TABLE, Way::ENGINE)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, table / direct, Moment::TABLE, Way::DIRECT)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, table / walk, Moment::TABLE, Way::WALK)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, clear / engine, Moment::CLEAR, Way::ENGINE)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, clear / direct, Moment::CLEAR, Way::DIRECT)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, clear / walk, Moment::CLEAR, Way::WALK)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, table 2x / engine, Moment::TABLE, Way::ENGINE, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, table 2x / direct, Moment::TABLE, Way::DIRECT, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, table 2x / walk, Moment::TABLE, Way::WALK, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, clear 2x / engine, Moment::CLEAR, Way::ENGINE, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, clear 2x / direct, Moment::CLEAR, Way::DIRECT, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GameDraw, clear 2x / walk, Moment::CLEAR, Way::WALK, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
