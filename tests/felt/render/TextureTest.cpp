// A texture from a file keeps its pixels only until the device holds them, and gets them back
// from the file whenever they are needed again: what is drawn and what is read never changes.
#include "felt/render/Texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/base/Ref.h"
#include "felt/render/RenderDevice.h"

namespace {

namespace fs = std::filesystem;
using felt::Image;
using felt::Texture;

// Keeps a copy of every upload, so a test sees exactly what reached the device.
class RecordingDevice : public felt::RenderDevice {
public:
    std::vector<Image> uploads;

    TextureHandle createTexture(const Image& image) override {
        uploads.push_back(image);
        return &uploads;  // any non-null handle
    }
    TextureHandle createTargetTexture(int, int) override { return nullptr; }
    void updateTexture(TextureHandle, const Image& image) override { uploads.push_back(image); }
    void destroyTexture(TextureHandle) override {}
    void setTarget(TextureHandle) override {}
    void clear(felt::Color4B) override {}
    void drawTriangles(TextureHandle, felt::BlendMode, const felt::Vertex*, int, const int*, int) override {}
    bool readPixels(Image&) override { return false; }
    felt::Size getOutputSize() const override { return {}; }
    void present() override {}
};

Image painted(std::uint8_t shade) {
    Image image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, {std::uint8_t(x * 60), std::uint8_t(y * 80), shade, 255});
    return image;
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("felt_texture_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / "t.png").string();
        ASSERT_TRUE(felt::saveImagePng(painted(9), path_));
    }
    void TearDown() override {
        felt::AutoreleasePool::shared().drain();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(TextureTest, AFileTextureDropsItsPixelsAfterTheUploadAndReadsTheFileAgain) {
    felt::RefPtr<Texture> texture(Texture::createWithFile(path_));
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->holdsPixels());
    {
        RecordingDevice first;
        ASSERT_NE(texture->handleFor(first), nullptr);
        ASSERT_EQ(first.uploads.size(), 1u);
        EXPECT_EQ(first.uploads[0].pixels, painted(9).pixels);
        EXPECT_FALSE(texture->holdsPixels());
        EXPECT_EQ(texture->getPixelsWide(), 4);
        EXPECT_EQ(texture->getPixelsHigh(), 3);
        // Drawn again on the same device: nothing to upload.
        texture->handleFor(first);
        EXPECT_EQ(first.uploads.size(), 1u);
    }
    // Another device gets the file's pixels again, and they are dropped again after it.
    RecordingDevice second;
    ASSERT_NE(texture->handleFor(second), nullptr);
    ASSERT_EQ(second.uploads.size(), 1u);
    EXPECT_EQ(second.uploads[0].pixels, painted(9).pixels);
    EXPECT_FALSE(texture->holdsPixels());

    // Asked for, they come back and stay, so the reference stays good across draws.
    const Image& image = texture->getImage();
    EXPECT_EQ(image.pixels, painted(9).pixels);
    RecordingDevice third;
    texture->handleFor(third);
    EXPECT_TRUE(texture->holdsPixels());
    EXPECT_EQ(image.pixels, painted(9).pixels);
}

TEST_F(TextureTest, PixelsThatDifferFromTheFileAreKept) {
    const struct {
        const char* name;
        void (*change)(Texture&);
        std::uint8_t shade;  // of the pixels that must reach a new device
    } cases[] = {
        {"setImage", [](Texture& t) { t.setImage(painted(77)); }, 77},
        {"editImage",
         [](Texture& t) {
             t.editImage().setPixel(0, 0, {0, 0, 77, 255});
         },
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        felt::RefPtr<Texture> texture(Texture::createWithFile(path_));
        ASSERT_TRUE(texture);
        RecordingDevice device;
        texture->handleFor(device);
        c.change(*texture);
        texture->handleFor(device);
        EXPECT_TRUE(texture->holdsPixels());
        RecordingDevice next;
        texture->handleFor(next);
        ASSERT_EQ(next.uploads.size(), 1u);
        EXPECT_EQ(next.uploads[0].pixelAt(0, 0).b, 77);
        EXPECT_EQ(next.uploads[0].pixelAt(1, 1).b, c.shade);
    }
}

TEST_F(TextureTest, AFileGoneOrChangedSinceTheUploadGivesTransparentPixelsOfTheSameSize) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "another size" : "removed");
        ASSERT_TRUE(felt::saveImagePng(painted(9), path_));
        felt::RefPtr<Texture> texture(Texture::createWithFile(path_));
        ASSERT_TRUE(texture);
        RecordingDevice device;
        texture->handleFor(device);
        if (replace)
            ASSERT_TRUE(felt::saveImagePng(Image(8, 8, {255, 255, 255, 255}), path_));
        else
            fs::remove(path_);
        const Image& image = texture->getImage();
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 3);
        ASSERT_EQ(image.pixels.size(), 4u * 3u * 4u);
        EXPECT_EQ(image.pixelAt(2, 1).a, 0);
    }
}

}  // namespace
