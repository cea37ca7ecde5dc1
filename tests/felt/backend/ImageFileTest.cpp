#include "felt/backend/ImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "felt/render/Image.h"

namespace {

namespace fs = std::filesystem;

TEST(ImageFile, SavingReplacesTheOldPictureWholeAndLeavesNoTemporary) {
    const fs::path dir = fs::temp_directory_path() / "tavolin8-imagefile-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "card.png").string();

    ASSERT_TRUE(felt::saveImagePng(felt::Image(4, 4, {255, 0, 0, 255}), path));
    ASSERT_TRUE(felt::saveImagePng(felt::Image(8, 2, {0, 0, 255, 255}), path));
    const auto image = felt::loadImageFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->pixelAt(1, 1), felt::Color4B(0, 0, 255, 255));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder where the file should go: the save fails and nothing is left behind.
    fs::create_directories(dir / "taken.png");
    EXPECT_FALSE(felt::saveImagePng(felt::Image(4, 4), (dir / "taken.png").string()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

}  // namespace
