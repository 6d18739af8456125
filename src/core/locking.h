#pragma once
// Shared ownership and locking helpers used by every subsystem.
//
// critical_section  a recursive lock: the thread that holds it may enter it again.
// auto_lock         enters a critical_section for the lifetime of a scope.
// sh_ptr            shared pointer with a plain counter: one thread at a time.
// sh_lock_ptr       shared pointer with an atomic counter and a lock guarding the object,
//                   for objects that several threads use.
// proxy_lock_ptr    holds an object's lock while it lives; the only locked way in.
// self_locking      base of objects that carry their own lock (or borrow an outside one).
// lock_ref          an object and the lock that guards it, from which locks are made.
// auto_setter       sets a variable on entry to a scope and another value on exit.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace orvik {

class critical_section {
public:
    critical_section() = default;
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;

    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }
    bool try_enter() { return mutex_.try_lock(); }

    // So that the standard scoped locks accept it too.
    void lock() { enter(); }
    void unlock() { leave(); }
    bool try_lock() { return try_enter(); }

private:
    std::recursive_mutex mutex_;
};

template <class T> class lock_ref;

class auto_lock {
public:
    explicit auto_lock(critical_section& section) : section_(section) { section_.enter(); }
    template <class T> explicit auto_lock(const lock_ref<T>& ref) : auto_lock(ref.lock()) {}
    ~auto_lock() { section_.leave(); }
    auto_lock(const auto_lock&) = delete;
    auto_lock& operator=(const auto_lock&) = delete;

private:
    critical_section& section_;
};

// GCC 12 cannot follow the counter through inlined copies and warns of a use after free
// that never happens.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// Shared pointer of one thread. Every instance owns a counter, a null one too, so a copy
// of a null sh_ptr is not linked to the original. The last release deletes the object
// (through its virtual destructor when it has one), then the counter.
template <class T> class sh_ptr {
public:
    sh_ptr() : sh_ptr(nullptr) {}
    explicit sh_ptr(T* object) : object_(object), count_(new long(1)) {}
    sh_ptr(const sh_ptr& other) {
        if (other.object_) {
            object_ = other.object_;
            count_ = other.count_;
            ++*count_;
        } else {
            count_ = new long(1);
        }
    }
    ~sh_ptr() { release(); }

    sh_ptr& operator=(const sh_ptr& other) {
        if (other.object_ == object_)
            return *this;
        release();
        if (other.object_) {
            object_ = other.object_;
            count_ = other.count_;
            ++*count_;
        } else {
            object_ = nullptr;
            count_ = new long(1);
        }
        return *this;
    }
    // Takes ownership of `object` unless it is the one already held.
    sh_ptr& operator=(T* object) {
        if (object == object_)
            return *this;
        release();
        object_ = object;
        count_ = new long(1);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    long use_count() const { return *count_; }

private:
    void release() {
        T* object = std::exchange(object_, nullptr);
        long* count = std::exchange(count_, nullptr);
        if (--*count == 0) {
            delete object;
            delete count;
        }
    }

    T* object_ = nullptr;
    long* count_ = nullptr;
};

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

// Shared pointer to an object used by several threads: copies may live on different
// threads (the counter is atomic); the object itself is reached either through a
// proxy_lock_ptr, which holds the shared lock, or unlocked through get() by code that
// knows no other thread touches it. The last release deletes the object, the counter
// and the lock, in that order.
template <class T> class sh_lock_ptr {
public:
    sh_lock_ptr() : sh_lock_ptr(nullptr) {}
    explicit sh_lock_ptr(T* object)
        : object_(object), count_(new std::atomic<long>(1)), lock_(new critical_section) {}
    sh_lock_ptr(const sh_lock_ptr& other)
        : object_(other.object_), count_(other.count_), lock_(other.lock_) {
        count_->fetch_add(1, std::memory_order_relaxed);
    }
    ~sh_lock_ptr() { release(); }

    sh_lock_ptr& operator=(const sh_lock_ptr& other) {
        if (other.count_ == count_)
            return *this;
        other.count_->fetch_add(1, std::memory_order_relaxed);
        release();
        object_ = other.object_;
        count_ = other.count_;
        lock_ = other.lock_;
        return *this;
    }

    // The object without taking the lock.
    T* get() const { return object_; }
    critical_section& lock() const { return *lock_; }
    long use_count() const { return count_->load(std::memory_order_relaxed); }

private:
    void release() {
        if (count_ && count_->fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete object_;
            delete count_;
            delete lock_;
        }
        object_ = nullptr;
        count_ = nullptr;
        lock_ = nullptr;
    }

    T* object_ = nullptr;
    std::atomic<long>* count_ = nullptr;
    critical_section* lock_ = nullptr;
};

// Base of an object that carries its own lock. An outside lock, when set, is used
// instead of the own one (for objects guarded together with others).
template <class T> class self_locking {
public:
    self_locking() : own_lock_(std::make_unique<critical_section>()) {}
    // A copy guards itself with a lock of its own but keeps the outside lock.
    self_locking(const self_locking& other)
        : outside_lock_(other.outside_lock_), own_lock_(std::make_unique<critical_section>()) {}
    self_locking& operator=(const self_locking&) { return *this; }
    virtual ~self_locking() = default;

    void set_outside_lock(critical_section* section) { outside_lock_ = section; }
    critical_section* outside_lock() const { return outside_lock_; }
    // The lock a proxy_lock_ptr takes: the outside one when set, else the own one.
    critical_section& active_lock() const { return outside_lock_ ? *outside_lock_ : *own_lock_; }

private:
    critical_section* outside_lock_ = nullptr;
    std::unique_ptr<critical_section> own_lock_;
};

// An object and the lock that guards it; neither is owned.
template <class T> class lock_ref {
public:
    lock_ref(T* object, critical_section* section) : object_(object), lock_(section) {}
    lock_ref(T& object, critical_section& section) : object_(&object), lock_(&section) {}

    T* get() const { return object_; }
    critical_section& lock() const { return *lock_; }

private:
    T* object_;
    critical_section* lock_;
};

// Holds the lock of an object for its own lifetime and gives access to the object.
// Lives only inside the block that needs the object.
template <class T> class proxy_lock_ptr {
public:
    explicit proxy_lock_ptr(const sh_lock_ptr<T>& shared)
        : proxy_lock_ptr(shared.get(), shared.lock()) {}
    explicit proxy_lock_ptr(self_locking<T>& object)
        : proxy_lock_ptr(static_cast<T*>(&object), object.active_lock()) {}
    explicit proxy_lock_ptr(const lock_ref<T>& ref) : proxy_lock_ptr(ref.get(), ref.lock()) {}
    ~proxy_lock_ptr() { lock_.leave(); }
    proxy_lock_ptr(const proxy_lock_ptr&) = delete;
    proxy_lock_ptr& operator=(const proxy_lock_ptr&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

private:
    proxy_lock_ptr(T* object, critical_section& section) : object_(object), lock_(section) {
        lock_.enter();
    }

    T* object_;
    critical_section& lock_;
};

// Stores `on_entry` into the variable now and `on_exit` when the scope ends.
template <class T> class auto_setter {
public:
    auto_setter(T& variable, T on_entry, T on_exit) : variable_(variable), on_exit_(on_exit) {
        variable_ = on_entry;
    }
    ~auto_setter() { variable_ = on_exit_; }
    auto_setter(const auto_setter&) = delete;
    auto_setter& operator=(const auto_setter&) = delete;

private:
    T& variable_;
    T on_exit_;
};

} // namespace orvik
