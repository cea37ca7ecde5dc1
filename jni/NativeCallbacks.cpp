// The native methods of the host class org.tavolin8.Host (JniHost::kHostClassName) and the library's
// load hooks. Each native method runs on a host thread and only queues its answer (HostCallbacks).
#include <jni.h>

#include "app/HostCallbacks.h"
#include "app/NativeController.h"
#include "jni/JniHost.h"
#include "jni/JniUtil.h"

namespace {

// The host the library installs when a VM loads it; lives as long as the process.
platform::JniHost& bridgeHost() {
    static platform::JniHost host;
    return host;
}

bool toBool(jboolean value) {
    return value != 0;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    jnibridge::JniUtil::setJavaVM(vm);
    // This runs inside System.load of the host's class, where FindClass sees the host's classes.
    jnibridge::JniUtil::cacheClassLoader(jnibridge::JniUtil::getEnv(), platform::JniHost::kHostClassName);
    platform::NativeController::setHost(&bridgeHost());
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    if (platform::NativeController::getHost() == &bridgeHost()) platform::NativeController::setHost(nullptr);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) env = nullptr;
    jnibridge::JniUtil::releaseClassLoader(env);
    jnibridge::JniUtil::setJavaVM(nullptr);
}

JNIEXPORT void JNICALL Java_org_tavolin8_Host_selectedColor(JNIEnv*, jobject, jboolean isCard, jshort red,
                                                            jshort green, jshort blue) {
    platform::HostCallbacks::selectedColor(toBool(isCard), red, green, blue);
}

JNIEXPORT void JNICALL Java_org_tavolin8_Host_pickGalleryEnd(JNIEnv*, jobject, jboolean isCard) {
    platform::HostCallbacks::pickGalleryEnd(toBool(isCard));
}

JNIEXPORT void JNICALL Java_org_tavolin8_Host_pickGalleryError(JNIEnv*, jobject, jboolean flag,
                                                               jboolean outOfMemory) {
    platform::HostCallbacks::pickGalleryError(toBool(flag), toBool(outOfMemory));
}

JNIEXPORT void JNICALL Java_org_tavolin8_Host_adsDismiss(JNIEnv*, jobject) {
    platform::HostCallbacks::adsDismiss();
}

}  // extern "C"
