// An off-screen RGBA image that node trees are drawn into: begin(), visit(node) any number of times,
// end(). Nodes are drawn in the texture's own coordinates (points = pixels, origin bottom left).
// Works without a window (it then draws through a private software device).
//
// The result is a Texture (getTexture) that sprites can show, and can be saved as a PNG.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "felt/render/Image.h"
#include "felt/render/RenderDevice.h"
#include "felt/scene/Node.h"

namespace felt {

class Texture;

class RenderTexture : public Node {
public:
    // nullptr for a size of 0 or above 8192 pixels.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    bool init(int width, int height);

    // Starts drawing, keeping the current content.
    void begin();
    // Starts drawing on a cleared image.
    void beginWithClear(const Color4B& color);
    // Draws `node` and its children into the image (between begin and end).
    void visit(Node* node);
    using Node::visit;
    // Ends drawing; the texture shows the result.
    void end();
    void clear(const Color4B& color);

    // The drawn image (what the last end() produced).
    const Image& getImage() const;
    Texture* getTexture() const { return texture_; }

    // Writes the image as a PNG with alpha to `fileName` in the writable directory (an absolute
    // path stands) from a copy of the image, on a worker thread; `callback(ok, fullPath)` runs later
    // on the game thread (through Director::perform). False when the file name is unusable.
    bool saveToFile(const std::string& fileName,
                    std::function<void(bool ok, const std::string& fullPath)> callback);
    // Blocks until every save started so far has written its file. The application calls it as it
    // ends, then runFinishedSaves: a save's owner (a dialog that keeps itself alive for the callback)
    // is not left waiting for an answer that never comes. Nothing else queued on the director runs.
    static void waitForSaves();
    // Runs the callbacks of the saves that have finished and not been answered yet (game thread).
    static void runFinishedSaves();
    // Some save is still writing.
    static bool isSaving();
    // Some save is still writing, or its callback has not run on the game thread yet.
    static bool hasUnansweredSaves();
    // waitForSaves() for at most `limit`: false when a save is still writing then.
    static bool waitForSaves(std::chrono::milliseconds limit);

    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override;

protected:
    RenderTexture();

private:
    RenderDevice* device();

    int width_ = 0, height_ = 0;
    Texture* texture_ = nullptr;  // retained; its image is the read-back of the target
    std::unique_ptr<RenderDevice> ownDevice_;
    RenderDevice* targetDevice_ = nullptr;
    std::uint64_t targetGeneration_ = 0;
    RenderDevice::TextureHandle target_ = nullptr;
    bool drawing_ = false;
    bool targetValid_ = false;  // the target holds the image (false after a device change)
};

}  // namespace felt
