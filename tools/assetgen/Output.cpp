/*
 * Marks file names with their scale and writes byte strings below the assets root, creating parent
 * folders first.
 */
#include "Output.h"

#include <fstream>
#include <stdexcept>

namespace assetgen {

std::string scaledName(std::string_view name, int scale) {
    std::string out(name);
    if (scale == 1) return out;
    const std::size_t slash = out.rfind('/');
    const std::size_t dot = out.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/list" at scale 2 becomes
    // "v1.2/list@2x".
    const std::size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? out.size() : dot;
    return out.insert(at, "@" + std::to_string(scale) + "x");
}

void Output::file(std::string_view name, std::string_view bytes) const {
    const auto p = path(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f.good()) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace assetgen
