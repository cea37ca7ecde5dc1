#include "Output.h"

#include <fstream>
#include <stdexcept>

namespace assetgen {

void Output::file(std::string_view name, std::string_view bytes) const {
    const auto p = path(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f.good()) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace assetgen
