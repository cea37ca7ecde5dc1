// The one Java VM of the test program, made through the invocation API with the test's host classes
// on its class path and the checked JNI mode on. Loading org.tavolin8.Host loads libtavolin8.so
// into it (System.load), which runs the library's JNI_OnLoad. Everything the VM prints (checked-JNI
// warnings included) is kept so that a test can fail on a JNI misuse.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvmtest {

class JavaVm {
public:
    // Starts the VM on first use (on the calling thread, which stays attached); aborts the test
    // program when it cannot start.
    static JavaVm& shared();

    JNIEnv* env() const { return env_; }
    JavaVM* vm() const { return vm_; }

    // org.tavolin8.Host.takeCalls(): the host calls recorded since the last take.
    std::vector<std::string> takeCalls();
    // org.tavolin8.Host.answer(answers): sends them from a new Java thread and waits for it.
    void answer(const std::vector<std::string>& answers);
    // org.tavolin8.Host.closeAd().
    void closeAd();

    // How many JNI local references (of any thread) point at the class object of `className`,
    // counted by walking the heap's roots with JVMTI.
    int countLocalReferencesTo(const char* className);

    // What the VM printed since the last take.
    std::string takeOutput();

private:
    JavaVm();
    jclass hostClass() const;
    void check(const char* what) const;

    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
    jclass host_ = nullptr;  // global reference
};

}  // namespace jvmtest
