// Image files: PNG and JPEG in, PNG (with alpha) out, through SDL2_image.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "felt/render/Image.h"

namespace felt {

// Image files larger than this are not read.
inline constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// The pixels of an image file (path as given), or nothing when it cannot be read.
std::optional<Image> loadImageFile(const std::string& path);
// SDL_image's PNG reader does not notice the end of its input: a PNG whose chunks run past the end
// (a cut-off copy, a damaged disk) makes it loop for ever. True when `bytes` are not a PNG, or when
// every chunk lies inside them up to IEND. loadImageFile refuses a PNG that fails it.
bool pngChunksReachEnd(std::string_view bytes);
// Writes `image` as a PNG; false when the file cannot be written. Safe on a worker thread.
bool saveImagePng(const Image& image, const std::string& path);
// Frees what SDL keeps for the calling thread (its error text); a worker thread that loaded or
// saved images calls it before it ends.
void releaseImageThreadResources();

}  // namespace felt
