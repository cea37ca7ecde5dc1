#include "felt/backend/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "felt/backend/SdlSupport.h"
#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"

namespace felt {

bool pngChunksReachEnd(std::string_view bytes) {
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    if (!bytes.starts_with(kSignature)) return true;
    std::size_t at = kSignature.size();
    // Each chunk: 4-byte big-endian length, 4-byte type, the data, 4-byte CRC.
    while (bytes.size() - at >= 12) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
        if (length > bytes.size() - at - 12) return false;
        if (bytes.substr(at + 4, 4) == "IEND") return true;
        at += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

namespace {

std::uint32_t byteAt(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}
std::uint32_t be16(std::string_view b, std::size_t i) {
    return byteAt(b, i) << 8 | byteAt(b, i + 1);
}
std::uint32_t be32(std::string_view b, std::size_t i) {
    return be16(b, i) << 16 | be16(b, i + 2);
}

std::optional<ImageSize> sized(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    return ImageSize{width, height};
}

std::optional<ImageSize> pngSize(std::string_view b) {
    // Signature, then the IHDR chunk, which must come first: length, type, width, height (big-endian).
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return sized(be32(b, 16), be32(b, 20));
}

std::optional<ImageSize> jpegSize(std::string_view b) {
    // Walk the marker segments up to the first start-of-frame, which holds the size. The decoder
    // takes the size from that same marker and refuses a second one.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (byteAt(b, i) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byteAt(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
        const std::uint32_t length = be16(b, i + 2);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || i + 9 > b.size()) return std::nullopt;
            return sized(be16(b, i + 7), be16(b, i + 5));
        }
        i += 2 + length;
    }
    return std::nullopt;
}

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::string_view kJpegStart = "\xff\xd8\xff";

std::optional<Image> refused(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> pngOrJpegSize(std::string_view bytes) {
    if (bytes.starts_with(kPngSignature)) return pngSize(bytes);
    if (bytes.starts_with(kJpegStart)) return jpegSize(bytes);
    return std::nullopt;
}

std::optional<Image> loadImageFile(const std::string& path, std::string* why, std::uint64_t maxPixels) {
    if (path.empty()) return refused(why, "no file name");
    const std::optional<std::string> bytes = FileService::readBytes(path, kMaxImageFileBytes);
    if (!bytes) return refused(why, "cannot be read, or larger than 64 MB");
    // The game's own images are PNG (JPEG is taken too). Every other decoder SDL_image has is kept
    // away from these files: a file naming an SVG or a GIF inside was decoded as one, leaking and
    // worse, whatever its name said.
    const bool png = bytes->starts_with(kPngSignature);
    const bool jpeg = bytes->starts_with(kJpegStart);
    if (!png && !jpeg) return refused(why, "not a PNG or JPEG image");
    // The decoders ask for all the pixel memory the header declares before reading a single pixel.
    const std::optional<ImageSize> size = pngOrJpegSize(*bytes);
    if (!size) return refused(why, "the image header is damaged");
    if (size->pixels() > maxPixels)
        return refused(why, std::to_string(size->width) + " x " + std::to_string(size->height) +
                                " pixels, more than " + std::to_string(maxPixels));
    if (!pngChunksReachEnd(*bytes)) return refused(why, "the file is cut short");
    sdl::initImage();
    SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* loaded = nullptr;
    if (source) {
        loaded = png ? IMG_LoadPNG_RW(source) : IMG_LoadJPG_RW(source);
        SDL_RWclose(source);
    }
    if (!loaded) return refused(why, "the image is damaged");
    std::optional<Image> image;
    // What was decoded is what the header declared (and the limit was checked for).
    if (loaded->w > 0 && loaded->h > 0 && static_cast<std::uint32_t>(loaded->w) == size->width &&
        static_cast<std::uint32_t>(loaded->h) == size->height) {
        // One pass from the decoder's surface (RGB, RGBA, palette...) straight into our RGBA bytes.
        image.emplace(loaded->w, loaded->h, Image::Uninitialized{});
        bool ok = false;
        if (SDL_LockSurface(loaded) == 0) {
            if (loaded->format->palette) {
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
                if (rgba) {
                    ok = SDL_LockSurface(rgba) == 0;
                    for (int y = 0; ok && y < rgba->h; ++y)
                        std::memcpy(&image->pixels[static_cast<std::size_t>(y) * rgba->w * 4],
                                    static_cast<const std::uint8_t*>(rgba->pixels) +
                                        static_cast<std::size_t>(y) * rgba->pitch,
                                    static_cast<std::size_t>(rgba->w) * 4);
                    if (ok) SDL_UnlockSurface(rgba);
                    SDL_FreeSurface(rgba);
                }
            } else {
                ok = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                                       loaded->pitch, SDL_PIXELFORMAT_ABGR8888, image->pixels.data(),
                                       loaded->w * 4) == 0;
            }
            SDL_UnlockSurface(loaded);
        }
        if (!ok) image.reset();
    }
    SDL_FreeSurface(loaded);
    if (!image) return refused(why, "the image is damaged");
    return image;
}

bool writeImagePng(const Image& image, const std::string& path, int& error) {
    error = EINVAL;
    if (image.empty() || path.empty()) return false;
    sdl::initImage();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        error = ENOMEM;
        return false;
    }
    // Written beside the target and renamed over it once complete and synced, so a kill or a second
    // save at the same time leaves the old picture or the new one, never a torn file. Named as the
    // other temporaries ('.' + name + ".tmp-..."), which the next start sweeps when a kill left one.
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp-" +
                                  std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    errno = 0;
    bool ok = IMG_SavePNG(surface, temporary.c_str()) == 0;
    error = errno;  // what the C library answered SDL's writes (SDL keeps no errno)
    SDL_FreeSurface(surface);
    if (ok) {
        // A full disk can fail the buffered writes without SDL noticing: only a whole PNG goes on.
        const std::optional<std::string> bytes = FileService::readBytes(temporary, kMaxImageFileBytes);
        ok = bytes && bytes->starts_with(kPngSignature) && pngChunksReachEnd(*bytes);
    }
    if (ok) {
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (!ok) error = errno;
        if (fd >= 0) ::close(fd);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        if (error == 0) error = EIO;
        return false;
    }
    error = 0;
    syncDirectoryOf(path);
    return true;
}

bool saveImagePng(const Image& image, const std::string& path) {
    int error = 0;
    if (writeImagePng(image, path, error)) return true;
    if (!image.empty() && !path.empty()) reportCannotSave(path, error);
    return false;
}

void releaseImageThreadResources() {
    SDL_TLSCleanup();
}

}  // namespace felt
