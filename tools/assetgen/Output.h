// Where the generator writes: paths relative to the assets root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Canvas.h"

namespace assetgen {

class Output {
public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path path(std::string_view name) const { return root_ / std::string(name); }
    void png(const Canvas& canvas, std::string_view name) const { canvas.savePng(path(name)); }
    // Writes bytes exactly (no newline translation); throws on failure.
    void file(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path root_;
};

}  // namespace assetgen
