// Where the generator writes: paths relative to the assets root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Canvas.h"

namespace assetgen {

// The scales the art is drawn at, in pixels per point; files of scale s > 1 carry "@sx" before
// their extension ("card_back@2x.png", "cards/Card01@3x.plist") and show the same points.
constexpr int kScales[] = {1, 2, 3};

// `name` with the mark of `scale` before its extension: "ui/dlg.png", 2 -> "ui/dlg@2x.png".
std::string scaledName(std::string_view name, int scale);

class Output {
public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path path(std::string_view name) const { return root_ / std::string(name); }
    // Writes the canvas under `name` marked with the canvas's scale.
    void png(const Canvas& canvas, std::string_view name) const {
        canvas.savePng(path(scaledName(name, canvas.scale())));
    }
    // Writes bytes exactly (no newline translation); throws on failure.
    void file(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path root_;
};

}  // namespace assetgen
