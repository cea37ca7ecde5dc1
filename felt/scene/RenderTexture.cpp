#include "felt/scene/RenderTexture.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/core/Director.h"
#include "felt/core/Worker.h"
#include "felt/io/FileService.h"
#include "felt/render/Renderer.h"
#include "felt/render/Texture.h"

namespace felt {

namespace {
constexpr int kMaxSide = 8192;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    if (target_)
        if (RenderDevice* owner = RenderDevice::fromGeneration(targetGeneration_))
            owner->destroyTexture(target_);
    if (texture_) texture_->release();
}

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleased(new RenderTexture, width, height);
}

bool RenderTexture::init(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !Node::init()) return false;
    width_ = width;
    height_ = height;
    Texture* texture = Texture::createWithImage(Image(width, height));
    if (!texture) return false;
    assignRetained(texture_, texture);
    setContentSize({float(width), float(height)});
    return true;
}

RenderDevice* RenderTexture::device() {
    RenderDevice* device = RenderDevice::current();
    if (!device) {
        if (!ownDevice_) ownDevice_ = SdlRenderDevice::createOffscreen(1, 1);
        device = ownDevice_.get();
    }
    if (!device) return nullptr;
    if (target_ && targetGeneration_ != device->getGeneration()) {
        if (RenderDevice* owner = RenderDevice::fromGeneration(targetGeneration_))
            owner->destroyTexture(target_);
        target_ = nullptr;
    }
    if (!target_) {
        target_ = device->createTargetTexture(width_, height_);
        targetGeneration_ = device->getGeneration();
        targetValid_ = false;
    }
    return target_ ? device : nullptr;
}

void RenderTexture::begin() {
    RenderDevice* dev = device();
    if (!dev || drawing_) return;
    targetDevice_ = dev;
    // Renderer state of a frame in progress must reach the screen before the target changes.
    Renderer& frame = Director::getInstance()->getRenderer();
    if (frame.isDrawing()) frame.flush();
    dev->setTarget(target_);
    if (!targetValid_) {
        // The target is new: start from the last result, which lives in the texture.
        dev->clear({0, 0, 0, 0});
        Renderer& renderer = Director::getInstance()->getRenderer();
        if (!renderer.isDrawing()) {
            Renderer local;
            local.begin(*dev, Transform2D{1, 0, 0, 1, 0, 0});
            Vertex corners[4] = {{0, float(height_), 255, 255, 255, 255, 0, 1},
                                 {float(width_), float(height_), 255, 255, 255, 255, 1, 1},
                                 {float(width_), 0, 255, 255, 255, 255, 1, 0},
                                 {0, 0, 255, 255, 255, 255, 0, 0}};
            // Copy without blending artefacts: the target is cleared, so alpha blending onto
            // transparent black keeps colour and alpha of opaque pixels exact.
            local.drawQuadVertices(texture_, corners);
            local.end();
        }
        targetValid_ = true;
    }
    drawing_ = true;
}

void RenderTexture::beginWithClear(const Color4B& color) {
    begin();
    if (drawing_ && targetDevice_) targetDevice_->clear(color);
}

void RenderTexture::clear(const Color4B& color) {
    const bool wasDrawing = drawing_;
    if (!wasDrawing) begin();
    if (drawing_ && targetDevice_) targetDevice_->clear(color);
    if (!wasDrawing) end();
}

void RenderTexture::visit(Node* node) {
    if (!drawing_ || !node || !targetDevice_) return;
    Renderer renderer;
    // Points of the texture's own space, origin bottom left, to target pixels.
    const Transform2D projection{1, 0, 0, -1, 0, float(height_)};
    renderer.begin(*targetDevice_, projection);
    // The node's own transform applies; its ancestors' do not.
    node->visit(renderer, projection, 255);
    renderer.end();
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    Image image;
    if (targetDevice_->readPixels(image) && image.width == width_ && image.height == height_) {
        // Blending onto a transparent target leaves colour multiplied by alpha: undo that so the
        // image (and a saved PNG) has straight alpha like any other.
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            const unsigned a = image.pixels[i + 3];
            if (a == 0 || a == 255) continue;
            for (std::size_t c = 0; c < 3; ++c)
                image.pixels[i + c] =
                    static_cast<std::uint8_t>(std::min(255u, (image.pixels[i + c] * 255u + a / 2) / a));
        }
        texture_->setImage(std::move(image));
    }
    targetDevice_->setTarget(nullptr);
    targetDevice_ = nullptr;
    markSceneChanged();
}

const Image& RenderTexture::getImage() const {
    return texture_->getImage();
}

namespace {
// Saves still writing, and the answers of finished ones that the game thread has not run yet. Made
// on first use and never destroyed: a save thread is still leaving it as the process exits, after
// the statics of this file would have been.
struct SaveQueue {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    std::vector<std::function<void()>> finished;
};

SaveQueue& saveQueue() {
    static SaveQueue* const queue = [] {
        auto* made = new SaveQueue;
        // A process that ends without the application's end (a test, an exit()) still lets its saves
        // finish: their files are whole, and the threads are done with the director before its
        // statics go (handlers registered later run earlier).
        std::atexit([] { RenderTexture::waitForSaves(); });
        return made;
    }();
    return *queue;
}
}  // namespace

bool RenderTexture::saveToFile(const std::string& fileName,
                               std::function<void(bool ok, const std::string& fullPath)> callback) {
    if (fileName.empty() || fileName.back() == '/') return false;
    const std::string fullPath =
        fileName.front() == '/' ? fileName : FileService::shared().getWritablePath() + fileName;
    Image image = texture_->getImage();
    SaveQueue& queue = saveQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        ++queue.running;
    }
    Worker([&queue, image = std::move(image), fullPath, callback = std::move(callback)]() mutable {
        const bool ok = saveImagePng(image, fullPath);
        releaseImageThreadResources();
        if (callback) {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.finished.push_back(
                [ok, fullPath, callback = std::move(callback)] { callback(ok, fullPath); });
        }
        // The next frame answers it; when the director is gone, the application's end already has.
        // Posted while the save still counts as running: waitForSaves returns only after this
        // thread's last use of the director, so the end never races it.
        Director::post([] { runFinishedSaves(); });
        std::lock_guard<std::mutex> lock(queue.mutex);
        --queue.running;
        queue.done.notify_all();
    }).detach();
    return true;
}

void RenderTexture::waitForSaves() {
    Worker::runDetachedNow();  // saves that wait for the game thread (no threads) write now
    SaveQueue& queue = saveQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.done.wait(lock, [&queue] { return queue.running == 0; });
}

void RenderTexture::runFinishedSaves() {
    SaveQueue& queue = saveQueue();
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        answers.swap(queue.finished);
    }
    for (auto& answer : answers) answer();
}

bool RenderTexture::isSaving() {
    SaveQueue& queue = saveQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.running > 0;
}

bool RenderTexture::hasUnansweredSaves() {
    SaveQueue& queue = saveQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.running > 0 || !queue.finished.empty();
}

bool RenderTexture::waitForSaves(std::chrono::milliseconds limit) {
    Worker::runDetachedNow();  // saves that wait for the game thread (no threads) write now
    SaveQueue& queue = saveQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    return queue.done.wait_for(lock, limit, [&queue] { return queue.running == 0; });
}

void RenderTexture::draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    // The image's top row is the texture's top: v runs down.
    renderer.drawQuad(texture_, transform, Rect(0, 0, float(width_), float(height_)), Rect(0, 0, 1, 1),
                      Color4B(getColor(), displayedOpacity));
}

}  // namespace felt
