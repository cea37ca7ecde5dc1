// The way a photo is meant to be shown, from a JPEG's Exif Orientation tag: a phone stores the sensor's
// pixels as they came and says in the tag how to turn them. Values as Exif numbers them, 1 to 8:
// 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored
// across the top-left to bottom-right diagonal, 6 turned a quarter clockwise, 7 mirrored across the
// other diagonal, 8 turned a quarter anticlockwise.
#pragma once

#include <string_view>

#include "felt/render/Image.h"

namespace desktop {

// The Orientation of JPEG `bytes` (its first APP1 Exif segment before the scan), or 1 when the file
// is not a JPEG, has no such tag, or the Exif block is damaged. Reads nothing outside `bytes`.
int readJpegOrientation(std::string_view bytes);

// Whether showing with `orientation` swaps width and height (5 to 8).
inline bool orientationSwapsAxes(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// `image` turned and mirrored as `orientation` asks (a copy; any other value: as it is).
felt::Image applyOrientation(const felt::Image& image, int orientation);

}  // namespace desktop
