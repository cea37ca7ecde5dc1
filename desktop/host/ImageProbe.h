// The pixel size of an image file read from its header alone, so that a photo too large to decode
// safely is refused before any pixel memory is asked for. Knows the formats the photo chooser
// offers: PNG, JPEG, GIF, BMP and WebP.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "felt/backend/ImageFile.h"

namespace desktop {

// The engine's: its image reader probes PNG and JPEG headers the same way.
using ImageSize = felt::ImageSize;

// The size the header of `bytes` declares; nothing when the format is not one of the above or the
// header is cut short or malformed.
std::optional<ImageSize> probeImageSize(std::string_view bytes);

// Whether JPEG `bytes` run on to their end-of-image marker (the JPEG decoder fills a cut-off picture
// with grey rather than failing) and PNG chunks lie inside `bytes` up to IEND (the PNG decoder loops
// for ever on a cut-off file), and that a GIF is well formed to its trailer with every frame inside
// the picture (the GIF decoder frees a bad pointer on some that are not). True for other formats,
// whose decoders refuse a cut-off file themselves.
bool reachesImageEnd(std::string_view bytes);

}  // namespace desktop
