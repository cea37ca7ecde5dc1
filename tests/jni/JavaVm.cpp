/*
 * Starts a Java VM inside the test process and drives its host class through JNI. The first
 * shared() call creates the VM; later calls reuse the env_ obtained then, which JNI ties to the
 * creating thread, so they belong on that thread. Text the VM prints goes through a hook into a
 * mutex-guarded string that takeOutput() empties. Counting references opens a short-lived JVMTI
 * environment, tags one class object and walks the heap roots.
 */
#include "JavaVm.h"

#include <jvmti.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace jvmtest {

namespace {

// Guards gOutput, since the VM may print from its own threads while a test takes the text.
std::mutex gOutputMutex;
std::string gOutput;

// The VM's own print hook: everything it would write to stdout or stderr comes here.
jint JNICALL collectOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // Holds 2047 characters and the terminator: a 3000-character message is cut to 2047 in both
    // gOutput and the stream, while the returned length is still 3000.
    char buffer[2048];
    const int written = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(gOutputMutex);
        gOutput += buffer;
    }
    std::fputs(buffer, stream);
    return written;
}

// Must not be 0, which is how JVMTI reports an untagged object.
constexpr jlong kCountedTag = 0x7a1;

// A root reference reported by FollowReferences: counts local references to the tagged object.
jint JNICALL countLocalRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong, jlong,
                            jlong* tag, jlong*, jint, void* count) {
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && tag && *tag == kCountedTag) ++*static_cast<int*>(count);
    // Roots only: no need to follow anything further.
    return 0;
}

}  // namespace

JavaVm& JavaVm::shared() {
    static JavaVm vm;
    return vm;
}

JavaVm::JavaVm() {
    // Both strings must outlive JNI_CreateJavaVM, because the options hold pointers into them.
    std::string classPath = std::string("-Djava.class.path=") + TAVOLIN8_JNI_CLASSES;
    std::string library = std::string("-Dtavolin8.library=") + TAVOLIN8_JNI_LIBRARY;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>(library.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        // The VM leaves the process's signals alone (gtest and SDL keep their handlers).
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&collectOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the VM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env_), &args) != JNI_OK) {
        std::fputs("jni_tests: cannot start the Java VM\n", stderr);
        std::abort();
    }
    jclass local = env_->FindClass("org/tavolin8/Host");
    if (!local) {
        env_->ExceptionDescribe();
        std::fputs("jni_tests: org.tavolin8.Host (or the library it loads) is missing\n", stderr);
        std::abort();
    }
    // A local reference is valid only on its own thread and would also be counted by
    // countLocalReferencesTo for this class, so a global one is kept and the local one dropped.
    host_ = static_cast<jclass>(env_->NewGlobalRef(local));
    env_->DeleteLocalRef(local);
}

// Answers -1 when a step fails, so 0 really means that no local reference was found.
int JavaVm::countLocalReferencesTo(const char* className) {
    jvmtiEnv* jvmti = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK || !jvmti) {
        ADD_FAILURE() << "no JVMTI";
        return -1;
    }
    jvmtiCapabilities capabilities{};
    capabilities.can_tag_objects = 1;
    jclass target = env_->FindClass(className);
    int count = -1;
    if (target && jvmti->AddCapabilities(&capabilities) == JVMTI_ERROR_NONE &&
        jvmti->SetTag(target, kCountedTag) == JVMTI_ERROR_NONE) {
        env_->DeleteLocalRef(target);  // not counted itself
        jvmtiHeapCallbacks callbacks{};
        callbacks.heap_reference_callback = &countLocalRoot;
        count = 0;
        // With no initial object the walk starts at the heap roots, where JNI locals are reported;
        // &count reaches the callback as its last argument.
        if (jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE) count = -1;
    }
    // An unknown class name leaves an exception pending from FindClass, which is reported and
    // cleared here.
    check("counting local references");
    // Tags belong to this environment, so they go with it and the next count starts with none.
    jvmti->DisposeEnvironment();
    return count;
}

jclass JavaVm::hostClass() const {
    return host_;
}

// Clears the exception as well as failing the test, because most JNI calls are not allowed while
// one is pending.
void JavaVm::check(const char* what) const {
    if (env_->ExceptionCheck()) {
        env_->ExceptionDescribe();
        env_->ExceptionClear();
        ADD_FAILURE() << what << " threw";
    }
}

std::vector<std::string> JavaVm::takeCalls() {
    std::vector<std::string> calls;
    jmethodID take = env_->GetStaticMethodID(host_, "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(env_->CallStaticObjectMethod(host_, take));
    check("Host.takeCalls");
    if (!array) return calls;
    for (jsize i = 0, n = env_->GetArrayLength(array); i < n; ++i) {
        auto text = static_cast<jstring>(env_->GetObjectArrayElement(array, i));
        const char* chars = env_->GetStringUTFChars(text, nullptr);
        calls.emplace_back(chars);
        env_->ReleaseStringUTFChars(text, chars);
        // This thread does not return to Java, which would free its local references, so each is
        // deleted by hand.
        env_->DeleteLocalRef(text);
    }
    env_->DeleteLocalRef(array);
    return calls;
}

void JavaVm::answer(const std::vector<std::string>& answers) {
    jclass stringClass = env_->FindClass("java/lang/String");
    jobjectArray array = env_->NewObjectArray(static_cast<jsize>(answers.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        jstring text = env_->NewStringUTF(answers[i].c_str());
        env_->SetObjectArrayElement(array, static_cast<jsize>(i), text);
        env_->DeleteLocalRef(text);
    }
    jmethodID answer = env_->GetStaticMethodID(host_, "answer", "([Ljava/lang/String;)V");
    env_->CallStaticVoidMethod(host_, answer, array);
    check("Host.answer");
    env_->DeleteLocalRef(array);
    env_->DeleteLocalRef(stringClass);
}

void JavaVm::closeAd() {
    jmethodID close = env_->GetStaticMethodID(host_, "closeAd", "()V");
    env_->CallStaticVoidMethod(host_, close);
    check("Host.closeAd");
}

std::string JavaVm::takeOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    // Reading and emptying under one lock means no text printed in between is lost.
    return std::exchange(gOutput, {});
}

}  // namespace jvmtest
