#include "felt/backend/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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

std::optional<Image> loadImageFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::optional<std::string> bytes = FileService::readBytes(path, kMaxImageFileBytes);
    if (!bytes || !pngChunksReachEnd(*bytes)) return std::nullopt;
    // The game's own images are PNG (JPEG is taken too). Every other decoder SDL_image has is kept
    // away from these files: a file naming an SVG or a GIF inside was decoded as one, leaking and
    // worse, whatever its name said.
    const bool png = bytes->starts_with("\x89PNG\r\n\x1a\n");
    const bool jpeg = bytes->starts_with("\xff\xd8\xff");
    if (!png && !jpeg) return std::nullopt;
    sdl::initImage();
    SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* loaded = nullptr;
    if (source) {
        loaded = png ? IMG_LoadPNG_RW(source) : IMG_LoadJPG_RW(source);
        SDL_RWclose(source);
    }
    if (!loaded) return std::nullopt;
    std::optional<Image> image;
    if (loaded->w > 0 && loaded->h > 0) {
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
    return image;
}

bool saveImagePng(const Image& image, const std::string& path) {
    if (image.empty() || path.empty()) return false;
    sdl::initImage();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
    // Written beside the target and renamed over it once complete and synced, so a kill or a second
    // save at the same time leaves the old picture or the new one, never a torn file. Named as the
    // other temporaries ('.' + name + ".tmp-..."), which the next start sweeps when a kill left one.
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp-" +
                                  std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    errno = 0;
    bool ok = IMG_SavePNG(surface, temporary.c_str()) == 0;
    int error = errno;  // what the C library answered SDL's writes (SDL keeps no errno)
    SDL_FreeSurface(surface);
    if (ok) {
        // A full disk can fail the buffered writes without SDL noticing: only a whole PNG goes on.
        const std::optional<std::string> bytes = FileService::readBytes(temporary, kMaxImageFileBytes);
        ok = bytes && bytes->starts_with("\x89PNG\r\n\x1a\n") && pngChunksReachEnd(*bytes);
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
        reportCannotSave(path, error != 0 ? error : EIO);
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

void releaseImageThreadResources() {
    SDL_TLSCleanup();
}

}  // namespace felt
