// Choosers replaced by fixed answers (the launcher's --pick-file and --pick-colour), so that the whole
// desktop host runs without a display. What has no fixed answer goes to `fallback` (may be null: not
// available).
#pragma once

#include <memory>
#include <utility>

#include "desktop/host/Chooser.h"

namespace desktop {

class FixedChooser final : public Chooser {
public:
    FixedChooser(std::optional<std::string> file, std::optional<felt::Color3B> colour,
                 std::unique_ptr<Chooser> fallback = nullptr)
        : file_(std::move(file)), colour_(colour), fallback_(std::move(fallback)) {}

    bool canChooseFile() const override { return file_ || (fallback_ && fallback_->canChooseFile()); }
    bool canChooseColour() const override { return colour_ || (fallback_ && fallback_->canChooseColour()); }
    std::optional<std::string> chooseImageFile(bool isCard) override {
        if (file_) return file_;
        return fallback_ ? fallback_->chooseImageFile(isCard) : std::nullopt;
    }
    std::optional<felt::Color3B> chooseColour(bool isCard, felt::Color3B start) override {
        if (colour_) return colour_;
        return fallback_ ? fallback_->chooseColour(isCard, start) : std::nullopt;
    }
    void cancel() override {
        if (fallback_) fallback_->cancel();
    }

private:
    std::optional<std::string> file_;
    std::optional<felt::Color3B> colour_;
    std::unique_ptr<Chooser> fallback_;
};

}  // namespace desktop
