#include "jni/JniHost.h"

#include <utility>

#include "jni/JniUtil.h"

namespace platform {

JniHost::JniHost(std::string className) : className_(std::move(className)) {}

void JniHost::call(const char* method, const char* signature, const jvalue* args) const {
    // Synchronous: returns when the host method has returned. The class's local reference goes with
    // the StaticMethod.
    if (const jnibridge::StaticMethod found =
            jnibridge::JniUtil::findStaticMethod(className_.c_str(), method, signature))
        found.callVoid(args);
}

void JniHost::shared() {
    call("shared", "()V");
}

void JniHost::licences() {
    call("licences", "()V");
}

void JniHost::privacyPolicy() {
    call("privacyPolicy", "()V");
}

void JniHost::dispInterstitialAds() {
    call("dispInterstitialAds", "()V");
}

void JniHost::pickGallery(bool isCard) {
    jvalue args[1];
    args[0].z = isCard ? JNI_TRUE : JNI_FALSE;
    call("pickGallery", "(Z)V", args);
}

void JniHost::showColorPicker(bool isCard, felt::Color3B colour) {
    // Each channel is widened from an unsigned byte, so the host sees 0-255, never a negative short.
    jvalue args[4];
    args[0].z = isCard ? JNI_TRUE : JNI_FALSE;
    args[1].s = static_cast<jshort>(colour.r);
    args[2].s = static_cast<jshort>(colour.g);
    args[3].s = static_cast<jshort>(colour.b);
    call("showColorPicker", "(ZSSS)V", args);
}

}  // namespace platform
