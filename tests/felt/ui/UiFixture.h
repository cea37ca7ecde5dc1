// A running scene on the headless view, images written on demand, and a finger to drive widgets
// with synthetic touches through the event dispatcher (testsupport::TouchFixture).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "felt/backend/ImageFile.h"
#include "felt/io/TempDir.h"
#include "felt/render/Image.h"
#include "felt/ui/Widget.h"
#include "support/TouchFixture.h"

namespace felt::testing {

class UiFixture : public testsupport::TouchFixture {
protected:
    // The path of a PNG of `width` x `height` filled with `color` (written once per name).
    std::string image(const std::string& name, int width, int height, Color4B color = {255, 255, 255, 255}) {
        const std::string path = dir_.file(name + ".png");
        if (!written_.count(path)) image(name, Image(width, height, color));
        return path;
    }
    // The path of a PNG of `pixels` (written now).
    std::string image(const std::string& name, const Image& pixels) {
        const std::string path = dir_.file(name + ".png");
        EXPECT_TRUE(saveImagePng(pixels, path));
        written_[path] = true;
        return path;
    }

    // A widget's touch event as a log of what it reported names it.
    static const char* eventName(ui::TouchEventType type) {
        switch (type) {
            case ui::TouchEventType::BEGAN:
                return "began";
            case ui::TouchEventType::MOVED:
                return "moved";
            case ui::TouchEventType::ENDED:
                return "ended";
            case ui::TouchEventType::CANCELED:
                return "canceled";
        }
        return "?";
    }

private:
    TempDir dir_;
    std::map<std::string, bool> written_;
};

}  // namespace felt::testing
