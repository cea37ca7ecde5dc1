/*
 * Keeps the window's position, size and state as a small property list in the data folder. Reading
 * is all or nothing: every entry must be present, of the right type and in range, or no geometry
 * is returned. Writing stores the same six keys and replaces the file atomically.
 */
#include "desktop/WindowGeometryFile.h"

#include "felt/backend/SdlView.h"
#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"
#include "felt/io/Plist.h"

namespace desktop {

namespace {

// The type is checked before the value is converted, so an entry of another type counts as
// missing. Both bounds are inclusive.
std::optional<int> integer(const felt::VariantMap& map, const char* key, int least, int most) {
    const auto it = map.find(key);
    if (it == map.end() || it->second.getType() != felt::Variant::Type::INTEGER) return std::nullopt;
    const int value = it->second.asInt();
    if (value < least || value > most) return std::nullopt;
    return value;
}

std::optional<bool> boolean(const felt::VariantMap& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->second.getType() != felt::Variant::Type::BOOLEAN) return std::nullopt;
    return it->second.asBool();
}

}  // namespace

std::string WindowGeometryFile::path(const std::string& dataDir) {
    // An empty folder gives the relative path "window", not "/window" at the root of the file
    // system.
    if (dataDir.empty() || dataDir.back() == '/') return dataDir + "window";
    return dataDir + "/window";
}

std::optional<felt::WindowGeometry> WindowGeometryFile::read(const std::string& path) {
    const std::optional<std::string> bytes = felt::FileService::readBytes(path, kMaxBytes);
    if (!bytes) return std::nullopt;
    felt::VariantMap map;
    if (!felt::plist::parse(*bytes, map)) return std::nullopt;
    // Positions may be negative, but a width or height must be at least 1, so a stored width of 0
    // discards the whole geometry.
    const auto x = integer(map, "x", -kMaxCoordinate, kMaxCoordinate);
    const auto y = integer(map, "y", -kMaxCoordinate, kMaxCoordinate);
    const auto width = integer(map, "width", 1, felt::SdlView::kMaxSide);
    const auto height = integer(map, "height", 1, felt::SdlView::kMaxSide);
    const auto fullscreen = boolean(map, "fullscreen");
    const auto maximized = boolean(map, "maximized");
    if (!x || !y || !width || !height || !fullscreen || !maximized) return std::nullopt;
    // The values are matched by position, so their order must follow the members of
    // WindowGeometry.
    return felt::WindowGeometry{*x, *y, *width, *height, *fullscreen, *maximized};
}

bool WindowGeometryFile::write(const std::string& path, const felt::WindowGeometry& geometry) {
    // Keys and value types must agree with read, which would otherwise reject the file.
    const felt::VariantMap map{{"x", geometry.x},
                               {"y", geometry.y},
                               {"width", geometry.width},
                               {"height", geometry.height},
                               {"fullscreen", geometry.fullscreen},
                               {"maximized", geometry.maximized}};
    return felt::writeFileAtomically(path, felt::plist::write(map));
}

}  // namespace desktop
