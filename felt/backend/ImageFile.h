// Image files: PNG and JPEG in, PNG (with alpha) out. The common PNG (8-bit RGB or RGBA, every image
// the game ships) is decoded here with libdeflate; other PNGs, JPEG and the writing go through
// SDL2_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "felt/render/Image.h"

namespace felt {

// Image files larger than this are not read.
inline constexpr std::size_t kMaxImageFileBytes = 64u << 20;
// Images of more pixels than this are refused from their header, before any pixel memory is asked
// for: 64 megapixels, 256 MB of RGBA (an 8000 x 8000 photo). A few kilobytes of PNG or JPEG can
// declare 30000 x 30000 pixels, gigabytes once decoded. Every image the game reads is held to it: its
// own textures, the photos it stored, and a photo the player picks.
inline constexpr std::uint64_t kMaxImagePixels = 64'000'000;

// Pixels wide and high, as an image file's header declares them.
struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
    bool operator==(const ImageSize&) const = default;
};

// The size the header of PNG or JPEG `bytes` declares (the PNG's IHDR chunk, the JPEG's first
// start-of-frame marker); nothing for other formats, or when the header is cut short or malformed
// or declares no pixels.
std::optional<ImageSize> pngOrJpegSize(std::string_view bytes);

// The pixels of a PNG or JPEG file (path as given), or nothing when it cannot be read: missing,
// unreadable, larger than kMaxImageFileBytes, another format, cut short, damaged, or declaring more
// than `maxPixels` pixels (refused from the header, before decoding). Then `why`, when given, says
// which in a few words ("30000 x 30000 pixels, more than 64000000").
std::optional<Image> loadImageFile(const std::string& path, std::string* why = nullptr,
                                   std::uint64_t maxPixels = kMaxImagePixels);
// Starts decoding the image file `path` on a worker thread, after the checks loadImageFile makes
// before it decodes (the file read whole, its kind and header, `maxPixels`, a PNG's chunks): the size
// its header declares, or nothing with `why` as loadImageFile says it. The next loadImageFile of
// that path (from any thread) takes the decoded image, waiting for it, or decoding it itself when no
// worker has begun it; a decoding that fails is said once on stderr (log::cannotLoad) and gives
// nothing. For the images a frame needs at once, the first frame's: they decode side by side while
// the scene is built. A few workers (one fewer than the processors the process may use, at most
// three) end when there is nothing left to decode.
std::optional<ImageSize> decodeAhead(const std::string& path, std::string* why = nullptr,
                                     std::uint64_t maxPixels = kMaxImagePixels);
// Drops a decoding started for `path` (its file changed, or what needed it is gone).
void forgetDecodedAhead(const std::string& path);
// SDL_image's PNG reader does not notice the end of its input: a PNG whose chunks run past the end
// (a cut-off copy, a damaged disk) makes it loop for ever. True when `bytes` are not a PNG, or when
// every chunk lies inside them up to IEND. loadImageFile refuses a PNG that fails it.
bool pngChunksReachEnd(std::string_view bytes);
// Writes `image` as a PNG, written beside `path` and renamed over it once whole and synced; false
// when it cannot be written, with the errno value in `error` (EIO when the library gave none). Says
// nothing itself. Safe on a worker thread.
bool writeImagePng(const Image& image, const std::string& path, int& error);
// writeImagePng for the game's own files: a failure is said once on stderr through
// reportCannotSave (felt/io/AtomicFile.h), as for the saved game and the settings.
bool saveImagePng(const Image& image, const std::string& path);
// Frees what SDL keeps for the calling thread (its error text); a worker thread that loaded or
// saved images calls it before it ends.
void releaseImageThreadResources();

}  // namespace felt
