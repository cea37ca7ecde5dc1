// Turns a photo the player picked into the files the game reads, as the phone's host does: for a card
// back a 90 x 128 centre crop, for the table a 640 x 960 cover crop and its 90 x 135 thumbnail, all
// PNG files in the writable directory. Runs on a worker thread (it touches neither the scene nor the
// store); the keys are written afterwards on the game thread by storePreparedPhoto.
#pragma once

#include <cstdint>
#include <string>

#include "felt/backend/ImageFile.h"

namespace felt {
class KeyValueStore;
}

namespace desktop {

struct PhotoLimits {
    // Larger images are refused from their header, before decoding: the bound of every image the
    // game reads (64 megapixels: 256 MB of RGBA).
    std::uint64_t maxPixels = felt::kMaxImagePixels;
    // Larger files are refused without being read.
    std::uint64_t maxFileBytes = 256ull << 20;
};

struct PreparedPhoto {
    enum class Status {
        OK,
        UNREADABLE,  // not an image we can decode, or a damaged one
        TOO_LARGE,   // above the limits, or memory ran out while decoding
        NOT_SAVED,   // the prepared files could not be written
    };
    Status status = Status::UNREADABLE;
    std::string image;      // card back 90 x 128, or background 640 x 960
    std::string thumbnail;  // background only: 90 x 135

    bool ok() const { return status == Status::OK; }
    // How the host answers a failure: pickGalleryError(true, outOfMemory).
    bool outOfMemory() const { return status == Status::TOO_LARGE; }
};

class PhotoPreparer {
public:
    static constexpr int kCardWidth = 90, kCardHeight = 128;
    static constexpr int kBackgroundWidth = 640, kBackgroundHeight = 960;
    static constexpr int kThumbnailWidth = 90, kThumbnailHeight = 135;
    // File names in the writable directory.
    static constexpr const char* kCardFile = "picked_card.png";
    static constexpr const char* kBackgroundFile = "picked_background.png";
    static constexpr const char* kThumbnailFile = "picked_background_s.png";

    // `directory` ends with '/'. On any failure no file in it is changed.
    static PreparedPhoto prepare(const std::string& source, bool isCard, const std::string& directory,
                                 const PhotoLimits& limits = {});

    // Game thread: the picked photo's keys ("card_img_key"; "back_img_key" and "back_s_img_key").
    static void store(const PreparedPhoto& photo, bool isCard, felt::KeyValueStore& store);
};

}  // namespace desktop
