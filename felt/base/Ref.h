// Reference counting for scene objects.
//
// Every scene object (node, action, listener, texture) derives from Ref. A new object starts with a
// count of 1 owned by whoever called `new`; `create` functions hand it to the autorelease pool, which
// drops that reference after the current frame unless someone retained it (adding a node to a parent
// retains it). C++ code that owns a scene object for longer holds it in a RefPtr.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace felt {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();     // deletes the object when the count reaches 0
    Ref* autorelease(); // one release at the next drain of the pool; returns this

    std::uint32_t getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    std::uint32_t refCount_ = 1;
};

// Objects waiting for their deferred release. The director drains the pool after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();

    void add(Ref* object);
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool draining_ = false;
};

// Owning smart pointer: retains what it holds, releases it when replaced or destroyed.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : p_(object) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.p_) {}
    RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Retains the new object before releasing the old one, so resetting to the held object is safe.
    void reset(T* object = nullptr) {
        if (object == p_) return;
        if (object) object->retain();
        T* old = std::exchange(p_, object);
        if (old) old->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// The setter rule of scene properties: setting the held object changes nothing; otherwise the new
// object (if any) is retained and then the old one (if any) is released.
template <class T>
void assignRetained(T*& field, T* value) {
    if (field == value) return;
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

// Runs `init` on a freshly allocated object and hands it back autoreleased, or deletes it and
// answers nothing when `init` fails. Shared helper behind the `create` functions.
template <class T, class... Args>
T* createAutoreleased(T* object, Args&&... args) {
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace felt
