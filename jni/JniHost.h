// The phone's host seam: each request calls the static method of the same name on the host's Java
// class through JNI ("()V", "(Z)V", "(ZSSS)V"). A missing class or method makes the request a no-op
// (JniUtil logs it). Loading the library into a VM (JNI_OnLoad) installs one for kHostClassName.
#pragma once

#include <string>

#include <jni.h>

#include "app/NativeController.h"

namespace platform {

class JniHost final : public Host {
public:
    // The host's Java class. The native callbacks are exported under this name too
    // (Java_org_tavolin8_Host_...), so the two change together.
    static constexpr const char* kHostClassName = "org/tavolin8/Host";

    explicit JniHost(std::string className = kHostClassName);

    const std::string& getClassName() const { return className_; }

    void shared() override;
    void licences() override;
    void privacyPolicy() override;
    void dispInterstitialAds() override;
    void pickGallery(bool isCard) override;
    void showColorPicker(bool isCard, felt::Color3B colour) override;

private:
    void call(const char* method, const char* signature, const jvalue* args = nullptr) const;

    std::string className_;  // JNI form, with slashes
};

}  // namespace platform
