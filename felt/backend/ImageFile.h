// Image files: PNG and JPEG in, PNG (with alpha) out, through SDL2_image.
#pragma once

#include <optional>
#include <string>

#include "felt/render/Image.h"

namespace felt {

// The pixels of an image file (path as given), or nothing when it cannot be read.
std::optional<Image> loadImageFile(const std::string& path);
// Writes `image` as a PNG; false when the file cannot be written. Safe on a worker thread.
bool saveImagePng(const Image& image, const std::string& path);
// Frees what SDL keeps for the calling thread (its error text); a worker thread that loaded or
// saved images calls it before it ends.
void releaseImageThreadResources();

}  // namespace felt
