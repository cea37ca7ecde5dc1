// The bridge's JNI utility: keeps the Java VM, hands out the calling thread's JNIEnv (attaching a
// native thread on its first use and detaching it when the thread ends), and looks up static methods
// of host classes by name and JNI signature. A lookup that fails writes one log line, clears the Java
// exception it raised and answers nothing, so the caller simply does not call.
#pragma once

#include <jni.h>

namespace jnibridge {

// A static method found by JniUtil::findStaticMethod. Holds a local reference to the class, released
// when the object goes out of scope.
class StaticMethod {
public:
    StaticMethod() = default;
    StaticMethod(JNIEnv* env, jclass classRef, jmethodID method)
        : env_(env), class_(classRef), method_(method) {}
    StaticMethod(StaticMethod&& other) noexcept;
    StaticMethod& operator=(StaticMethod&& other) noexcept;
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;
    ~StaticMethod() { release(); }

    explicit operator bool() const { return method_ != nullptr; }
    JNIEnv* env() const { return env_; }
    jclass classRef() const { return class_; }
    jmethodID method() const { return method_; }

    // Calls the static void method with `args`; a Java exception it throws is logged and cleared.
    void callVoid(const jvalue* args) const;

private:
    void release();

    JNIEnv* env_ = nullptr;
    jclass class_ = nullptr;  // local reference
    jmethodID method_ = nullptr;
};

class JniUtil {
public:
    JniUtil() = delete;

    // The VM the library was loaded into (JNI_OnLoad); nullptr forgets it.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's environment; a thread that the VM does not know is attached (as a daemon,
    // so it never holds the VM open) and detached again when it ends. nullptr without a VM.
    static JNIEnv* getEnv();

    // Remembers the class loader that loaded `className`, so threads whose FindClass only sees the
    // system classes still find the host's classes. Called where FindClass works: JNI_OnLoad.
    static void cacheClassLoader(JNIEnv* env, const char* className);
    // Forgets the cached class loader (releases its global reference).
    static void releaseClassLoader(JNIEnv* env);

    // A local reference to the class ("org/tavolin8/Host"), or nullptr with the exception cleared.
    static jclass findClass(JNIEnv* env, const char* className);

    // The static method `methodName` with `signature` of `className`; empty (and one log line) when
    // there is no VM, the class or the method is missing.
    static StaticMethod findStaticMethod(const char* className, const char* methodName,
                                         const char* signature);

    // Clears a pending Java exception, writing one log line about `context`; answers whether there
    // was one.
    static bool clearException(JNIEnv* env, const char* context);
};

}  // namespace jnibridge
