// The window's place, size and fullscreen state between runs: the file "window" in the data folder,
// a property list of the integers x, y, width, height and the booleans fullscreen and maximized
// (felt::WindowGeometry). Written whole and atomically when the window closes; a file that is
// missing, too large, damaged, or holds a value that is missing, of another type or out of range
// is ignored (the window opens at its default size, centred) and is replaced at the next close.
#pragma once

#include <optional>
#include <string>

#include "felt/backend/View.h"

namespace desktop {

class WindowGeometryFile final {
public:
    // Larger files are not read: the real one holds about 400 bytes.
    static constexpr std::size_t kMaxBytes = 4096;
    // Positions beyond this many pixels from the desktop's origin are no desktop's.
    static constexpr int kMaxCoordinate = 1 << 20;

    WindowGeometryFile() = delete;

    // The file of the data folder `dataDir`.
    static std::string path(const std::string& dataDir);
    static std::optional<felt::WindowGeometry> read(const std::string& path);
    // False when it could not be written (said once on stderr, as for the other files).
    static bool write(const std::string& path, const felt::WindowGeometry& geometry);
};

}  // namespace desktop
