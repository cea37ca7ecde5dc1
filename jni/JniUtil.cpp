/*
 * Resolves static Java methods by name from whatever thread asks and wraps each in a StaticMethod
 * that can call it. A lookup takes the thread's JNIEnv, attaching the thread if needed, then finds
 * the class through the cached class loader or, failing that, FindClass, then the method ID. A
 * failure at any step is logged and gives an empty StaticMethod, whose call does nothing. The VM
 * must be set before a lookup can succeed. The VM pointer is atomic, and the loader and its method
 * ID change together under one mutex.
 */
#include "jni/JniUtil.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "felt/base/Log.h"

namespace jnibridge {

namespace {

constexpr const char* kLogTag = "jni";

std::atomic<JavaVM*> gVm{nullptr};

// The class loader of the host's classes (a global reference) and its loadClass method.
std::mutex gLoaderMutex;
jobject gLoader = nullptr;
jmethodID gLoadClass = nullptr;

// A thread that getEnv attached keeps its VM here; the key's destructor detaches it when the thread
// ends, which also frees every local reference it still holds.
pthread_key_t gAttachedKey;
std::once_flag gAttachedKeyOnce;

void detachThread(void* vm) {
    if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

pthread_key_t attachedKey() {
    std::call_once(gAttachedKeyOnce, [] { pthread_key_create(&gAttachedKey, detachThread); });
    return gAttachedKey;
}

// Clears a pending exception without a word; answers whether there was one.
bool discardException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

// The source is left empty, so the class's local reference is deleted by one owner only.
StaticMethod::StaticMethod(StaticMethod&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)),
      class_(std::exchange(other.class_, nullptr)),
      method_(std::exchange(other.method_, nullptr)) {}

StaticMethod& StaticMethod::operator=(StaticMethod&& other) noexcept {
    if (this != &other) {
        release();
        env_ = std::exchange(other.env_, nullptr);
        class_ = std::exchange(other.class_, nullptr);
        method_ = std::exchange(other.method_, nullptr);
    }
    return *this;
}

void StaticMethod::release() {
    // A natively attached thread has no Java frame to return to, so local references would pile up
    // until it detaches if they were not deleted here. Nulling class_ makes a second release
    // harmless.
    if (env_ && class_) env_->DeleteLocalRef(class_);
    class_ = nullptr;
    method_ = nullptr;
}

void StaticMethod::callVoid(const jvalue* args) const {
    if (!method_) return;
    env_->CallStaticVoidMethodA(class_, method_, args);
    // A pending exception must be cleared before the next ordinary JNI call on this thread.
    JniUtil::clearException(env_, "a host method threw");
}

void JniUtil::setJavaVM(JavaVM* vm) {
    gVm.store(vm);
}

JavaVM* JniUtil::getJavaVM() {
    return gVm.load();
}

JNIEnv* JniUtil::getEnv() {
    JavaVM* vm = gVm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) {
        felt::log::warning(kLogTag, "GetEnv failed with " + std::to_string(status));
        return nullptr;
    }
    // A daemon thread does not hold up the VM's shutdown.
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("tavolin8 native"), nullptr};
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK || !env) {
        felt::log::warning(kLogTag, "cannot attach the thread to the Java VM");
        return nullptr;
    }
    // Only threads attached here get a value, so detachThread never runs for a thread that Java
    // itself started.
    pthread_setspecific(attachedKey(), vm);
    return env;
}

void JniUtil::cacheClassLoader(JNIEnv* env, const char* className) {
    if (!env) return;
    // FindClass looks through the calling Java code's loader. On a purely native thread it sees
    // system classes only, which is why the loader is kept for later lookups.
    jclass hostClass = env->FindClass(className);
    if (!hostClass) {
        discardException(env);
        return;
    }
    jclass classClass = env->GetObjectClass(hostClass);
    jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getLoader ? env->CallObjectMethod(hostClass, getLoader) : nullptr;
    discardException(env);
    if (loader) {
        jclass loaderClass = env->GetObjectClass(loader);
        jmethodID loadClass =
            env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        discardException(env);
        // If loadClass is not found, the pair cached earlier stays in use.
        if (loadClass) {
            std::lock_guard<std::mutex> lock(gLoaderMutex);
            if (gLoader) env->DeleteGlobalRef(gLoader);
            gLoader = env->NewGlobalRef(loader);
            gLoadClass = loadClass;
        }
        env->DeleteLocalRef(loaderClass);
        env->DeleteLocalRef(loader);
    }
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(hostClass);
}

void JniUtil::releaseClassLoader(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(gLoaderMutex);
    if (env && gLoader) env->DeleteGlobalRef(gLoader);
    gLoader = nullptr;
    gLoadClass = nullptr;
}

jclass JniUtil::findClass(JNIEnv* env, const char* className) {
    if (!env || !className) return nullptr;
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        // The local reference keeps the loader alive if another thread replaces or releases the
        // global one. It also lets loadClass, which may run Java code, be called without holding
        // the lock.
        if (gLoader) loader = env->NewLocalRef(gLoader);
        loadClass = gLoadClass;
    }
    if (loader) {
        // ClassLoader.loadClass wants dots, so "org/tavolin8/Host" becomes "org.tavolin8.Host".
        // The FindClass fallback takes the form with slashes.
        std::string dotted(className);
        for (char& c : dotted)
            if (c == '/') c = '.';
        jclass found = nullptr;
        if (jstring name = env->NewStringUTF(dotted.c_str())) {
            found = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
            env->DeleteLocalRef(name);
        }
        // A failed loadClass leaves an exception pending, which has to go before FindClass is
        // tried.
        if (discardException(env)) found = nullptr;
        env->DeleteLocalRef(loader);
        if (found) return found;
    }
    jclass found = env->FindClass(className);
    if (discardException(env)) return nullptr;
    return found;
}

StaticMethod JniUtil::findStaticMethod(const char* className, const char* methodName, const char* signature) {
    // For the log, for example "org/tavolin8/Host.pickGallery(Z)V".
    const std::string what = std::string(className) + "." + methodName + signature;
    JNIEnv* env = getEnv();
    if (!env) {
        felt::log::warning(kLogTag, "no Java VM: " + what + " not called");
        return {};
    }
    jclass classRef = findClass(env, className);
    if (!classRef) {
        felt::log::warning(kLogTag,
                           "class " + std::string(className) + " not found: " + what + " not called");
        return {};
    }
    jmethodID method = env->GetStaticMethodID(classRef, methodName, signature);
    // discardException comes first so that it runs even when the method is null.
    if (discardException(env) || !method) {
        env->DeleteLocalRef(classRef);
        felt::log::warning(kLogTag, "static method " + what + " not found: not called");
        return {};
    }
    // The result now owns classRef, and like env it is valid on this thread only.
    return StaticMethod(env, classRef, method);
}

bool JniUtil::clearException(JNIEnv* env, const char* context) {
    if (!env || !discardException(env)) return false;
    felt::log::warning(kLogTag, std::string("Java exception cleared: ") + context);
    return true;
}

}  // namespace jnibridge
