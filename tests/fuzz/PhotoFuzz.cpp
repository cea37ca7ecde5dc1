// The engine's image reader and the desktop host's preparation of a picked photo, on any file. The
// reader gives back an image of the size its header declares, never over the pixel bound. The host
// either makes the card back (90 x 128) or the background and its thumbnail (640 x 960, 90 x 135),
// each a PNG that reads back at that size, or it fails and leaves the files already there as they
// were. A JPEG's Exif Orientation reads as a value from 1 to 8 whatever the block holds.
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "desktop/host/ExifOrientation.h"
#include "desktop/host/ImageProbe.h"
#include "desktop/host/PhotoPreparer.h"
#include "felt/backend/ImageFile.h"

using desktop::PhotoPreparer;
using desktop::PreparedPhoto;

namespace {

const std::string kOld = "the file before";

bool hasSize(const std::string& path, int width, int height) {
    const auto image = felt::loadImageFile(path);
    return image && image->width == width && image->height == height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = fuzz::writableDir() + "photo/";
    std::filesystem::create_directories(dir);
    const std::string source = fuzz::writableDir() + "picked";
    fuzz::writeFile(source, fuzz::text(data, size));
    desktop::probeImageSize(fuzz::text(data, size));
    desktop::reachesImageEnd(fuzz::text(data, size));
    const int orientation = desktop::readJpegOrientation(fuzz::text(data, size));
    FUZZ_CHECK(orientation >= 1 && orientation <= 8);

    // Small limits keep a forged header from asking for gigabytes; the refusal path is the same.
    desktop::PhotoLimits limits;
    limits.maxPixels = 4'000'000;
    limits.maxFileBytes = 1 << 20;

    // The engine's own reader (textures, stored photos): an image it gives back is the size its
    // header declares, within the bound.
    if (const auto image = felt::loadImageFile(source, nullptr, limits.maxPixels)) {
        const auto declared = felt::pngOrJpegSize(fuzz::text(data, size));
        FUZZ_CHECK(declared && declared->pixels() <= limits.maxPixels);
        FUZZ_CHECK(image->width == static_cast<int>(declared->width) &&
                   image->height == static_cast<int>(declared->height));
    }
    for (const bool isCard : {true, false}) {
        const std::string files[] = {dir + PhotoPreparer::kCardFile, dir + PhotoPreparer::kBackgroundFile,
                                     dir + PhotoPreparer::kThumbnailFile};
        for (const std::string& file : files) fuzz::writeFile(file, kOld);
        const PreparedPhoto photo = PhotoPreparer::prepare(source, isCard, dir, limits);
        if (photo.ok()) {
            if (isCard) {
                FUZZ_CHECK(hasSize(photo.image, PhotoPreparer::kCardWidth, PhotoPreparer::kCardHeight));
            } else {
                FUZZ_CHECK(hasSize(photo.image, PhotoPreparer::kBackgroundWidth, PhotoPreparer::kBackgroundHeight));
                FUZZ_CHECK(hasSize(photo.thumbnail, PhotoPreparer::kThumbnailWidth, PhotoPreparer::kThumbnailHeight));
            }
        } else {
            for (const std::string& file : files)
                FUZZ_CHECK(felt::FileService::readBytes(file, 1024) == kOld);
        }
    }
    return 0;
}
