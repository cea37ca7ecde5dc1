/*
 * Runs the cheap checks on a picked photo before the costly decoding: the file's size, the size
 * its header declares, then whether its data is complete. prepare then decodes to RGBA, scales and
 * turns the pixels, encodes the PNGs in memory and hands them to writeAll, which goes through side
 * files. A refusal ends in failed, which logs the reason and answers a status without paths. store
 * comes last and needs the same isCard as prepare, since that decides which paths are filled.
 */
#include "desktop/host/PhotoPreparer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "desktop/host/CoverScaler.h"
#include "desktop/host/ExifOrientation.h"
#include "desktop/host/ImageProbe.h"
#include "felt/backend/SdlSupport.h"
#include "felt/base/Log.h"
#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"

namespace desktop {

namespace {

constexpr const char* kLogTag = "host";
using Status = PreparedPhoto::Status;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL reports the cause of a failure only as text, so these words are what tells memory running
// out from a damaged picture.
bool outOfMemoryError() {
    return std::string_view(SDL_GetError()).find("Out of memory") != std::string_view::npos;
}

// Decodes `bytes` into 8-bit RGBA (bytes R G B A), or answers why not.
std::optional<SurfacePtr> decode(const std::string& bytes, Status& failure) {
    // Drops the message of an earlier failure, which outOfMemoryError could otherwise take for
    // this one and so answer TOO_LARGE for a damaged file.
    SDL_ClearError();
    // The stream reads straight from bytes, so the string has to outlive the decoding. SDL takes
    // the length as an int: the default limit of 268435456 bytes fits, and a larger maxFileBytes
    // has to stay below 2 GB.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr decoded(source ? IMG_Load_RW(source, 1) : nullptr);
    if (!decoded) {
        failure = outOfMemoryError() ? Status::TOO_LARGE : Status::UNREADABLE;
        return std::nullopt;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    if (!rgba) {
        failure = outOfMemoryError() ? Status::TOO_LARGE : Status::UNREADABLE;
        return std::nullopt;
    }
    return rgba;
}

// SDL output stream appending to a string, so that a PNG can be written atomically as a whole.
size_t appendToString(SDL_RWops* context, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(context->hidden.unknown.data1)
        ->append(static_cast<const char*>(data), size * count);
    return count;
}
Sint64 stringSize(SDL_RWops* context) {
    return static_cast<Sint64>(static_cast<std::string*>(context->hidden.unknown.data1)->size());
}
Sint64 stringSeek(SDL_RWops* context, Sint64 offset, int whence) {
    // Only "where am I" is needed (and answered): the stream is written front to back.
    const Sint64 end = stringSize(context);
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return end;
    if (whence == RW_SEEK_SET && offset == end) return end;
    return SDL_SetError("seek in a PNG being written");
}
size_t noRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
int freeStream(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

// The surface borrows the pixels of image and never frees them, so image must live until the PNG
// is written. The const_cast only meets SDL's signature.
std::optional<std::string> encodePng(const felt::Image& image) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()),
                                                          image.width, image.height, 32, image.width * 4,
                                                          SDL_PIXELFORMAT_ABGR8888));
    if (!surface) return std::nullopt;
    std::string png;
    SDL_RWops* out = SDL_AllocRW();
    if (!out) return std::nullopt;
    out->type = SDL_RWOPS_UNKNOWN;
    out->hidden.unknown.data1 = &png;
    out->size = stringSize;
    out->seek = stringSeek;
    out->read = noRead;
    out->write = appendToString;
    out->close = freeStream;
    // The 1 has out closed through freeStream on success and on failure, so it is gone before png,
    // which it points to, leaves this function.
    if (IMG_SavePNG_RW(surface.get(), out, 1) != 0) return std::nullopt;
    return png;
}

// Writes every (path, bytes) pair or none: all go to side files first and are renamed into place
// only when every one of them was written.
bool writeAll(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> written;
    bool ok = true;
    for (const auto& [path, bytes] : files) {
        // The side file lies in the folder of its target, so the later rename stays on one
        // filesystem and replaces the old picture in one step.
        if (!felt::writeFileAtomically(path + ".new", bytes)) {
            ok = false;
            break;
        }
        written.push_back(path + ".new");
    }
    for (std::size_t i = 0; ok && i < files.size(); ++i)
        ok = std::rename(written[i].c_str(), files[i].first.c_str()) == 0;
    if (!ok) {
        for (const std::string& side : written) std::remove(side.c_str());
        return false;
    }
    // front needs at least one pair; prepare answers NOT_SAVED for an empty list without calling
    // this.
    return felt::syncDirectoryOf(files.front().first);
}

PreparedPhoto failed(Status status, const std::string& source, const char* why) {
    felt::log::warning(kLogTag, "photo " + source + " not used: " + why);
    PreparedPhoto photo;
    photo.status = status;
    return photo;
}

}  // namespace

PreparedPhoto PhotoPreparer::prepare(const std::string& source, bool isCard, const std::string& directory,
                                     const PhotoLimits& limits) try {
    std::error_code error;
    const auto bytesOnDisk = std::filesystem::file_size(source, error);
    if (error || !std::filesystem::is_regular_file(source, error))
        return failed(Status::UNREADABLE, source, "no such file");
    if (bytesOnDisk > limits.maxFileBytes) return failed(Status::TOO_LARGE, source, "file too large");
    const std::optional<std::string> bytes = felt::FileService::readBytes(source, limits.maxFileBytes);
    if (!bytes) return failed(Status::UNREADABLE, source, "cannot read the file");

    const std::optional<ImageSize> size = probeImageSize(*bytes);
    if (!size) return failed(Status::UNREADABLE, source, "not a PNG, JPEG, GIF, BMP or WebP image");
    // A header of 12000 x 9000 means 108 megapixels, above the default 64, and is refused here
    // before the decoder runs.
    if (size->pixels() > limits.maxPixels) return failed(Status::TOO_LARGE, source, "too many pixels");
    if (!reachesImageEnd(*bytes)) return failed(Status::UNREADABLE, source, "the file is cut short");

    felt::sdl::initImage();
    Status failure = Status::UNREADABLE;
    std::optional<SurfacePtr> rgba = decode(*bytes, failure);
    if (!rgba) return failed(failure, source, "cannot decode the image");
    SDL_Surface* surface = rgba->get();
    // The decoder must have read the image the header announced (and the limit was checked for).
    if (static_cast<std::uint32_t>(surface->w) != size->width ||
        static_cast<std::uint32_t>(surface->h) != size->height)
        return failed(Status::UNREADABLE, source, "the image does not match its header");

    if (SDL_LockSurface(surface) != 0) return failed(Status::UNREADABLE, source, "cannot read the pixels");
    const PixelView pixels{static_cast<const std::uint8_t*>(surface->pixels), surface->w, surface->h,
                           static_cast<std::size_t>(surface->pitch)};
    // A photo stored on its side is cropped on its side at the turned size and then turned: the same
    // picture as turning it first, without a second full-size copy.
    const int orientation = readJpegOrientation(*bytes);
    // Where the orientation swaps the axes, the cover is made with width and height exchanged: a
    // card is scaled to 128 x 90 and applyOrientation turns it into 90 x 128. The lambda reads
    // through pixels, so call it only while the surface is locked and alive.
    auto coverOriented = [&](int width, int height) {
        if (orientation == 1) return coverScale(pixels, width, height);
        const bool swap = orientationSwapsAxes(orientation);
        return applyOrientation(coverScale(pixels, swap ? height : width, swap ? width : height),
                                orientation);
    };
    PreparedPhoto photo;
    std::vector<std::pair<std::string, std::string>> files;
    if (isCard) {
        const felt::Image card = coverOriented(kCardWidth, kCardHeight);
        SDL_UnlockSurface(surface);
        // Frees the full-size picture before the encoding needs memory of its own; pixels points
        // at nothing valid from here on.
        rgba->reset();
        photo.image = directory + kCardFile;
        if (auto png = encodePng(card)) files.emplace_back(photo.image, std::move(*png));
    } else {
        const felt::Image background = coverOriented(kBackgroundWidth, kBackgroundHeight);
        SDL_UnlockSurface(surface);
        rgba->reset();
        // Made from the finished background, which is already turned, so no orientation is applied
        // again. 640 x 960 and 90 x 135 are both 2:3, so nothing more is cropped.
        const felt::Image thumbnail = coverScale(viewOf(background), kThumbnailWidth, kThumbnailHeight);
        photo.image = directory + kBackgroundFile;
        photo.thumbnail = directory + kThumbnailFile;
        auto png = encodePng(background);
        auto small = encodePng(thumbnail);
        // If either encoding fails the list stays empty, so a new background is never written
        // beside an old thumbnail.
        if (png && small) {
            files.emplace_back(photo.image, std::move(*png));
            files.emplace_back(photo.thumbnail, std::move(*small));
        }
    }
    if (files.empty() || !writeAll(files))
        return failed(Status::NOT_SAVED, source, "cannot write the prepared image");
    photo.status = Status::OK;
    return photo;
} catch (const std::bad_alloc&) {
    // Reading, scaling and growing the PNG strings can run out of memory too. Unwinding has
    // already freed the surfaces here, and the player gets the same answer as for an oversized
    // photo.
    return failed(Status::TOO_LARGE, source, "out of memory");
}

void PhotoPreparer::store(const PreparedPhoto& photo, bool isCard, felt::KeyValueStore& store) {
    // After a failure the keys keep their earlier values.
    if (!photo.ok()) return;
    if (isCard) {
        store.setString("card_img_key", photo.image);
    } else {
        store.setString("back_img_key", photo.image);
        store.setString("back_s_img_key", photo.thumbnail);
    }
}

}  // namespace desktop
