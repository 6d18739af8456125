#pragma once
// A shared holder of a list: copies share the list, the last release deletes it.
// The count is not atomic: a document belongs to one thread at a time.

#include <cstddef>
#include <memory>
#include <utility>

namespace orvik::xml {

template <class List> class ptr_type {
public:
    struct impl {
        // What the list's items point into (the document text), kept as long as the list.
        std::shared_ptr<const void> source;
        List list;
        size_t count = 1;
    };

    ptr_type() = default;
    // A copy shares the list even when it does not exist yet: the holder is made now,
    // so that what one copy adds later is seen through the other.
    ptr_type(const ptr_type& other) {
        if (!other.impl_)
            other.impl_ = new impl;
        impl_ = other.impl_;
        ++impl_->count;
    }
    ptr_type(ptr_type&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)) {}
    ptr_type& operator=(ptr_type other) noexcept {
        std::swap(impl_, other.impl_);
        return *this;
    }
    ~ptr_type() { release(); }

    // The list, created on first use.
    List& get() {
        if (!impl_)
            impl_ = new impl;
        return impl_->list;
    }
    List* get_if() const { return impl_ ? &impl_->list : nullptr; }
    // Creates the list, which keeps `source` alive until it is deleted.
    List& get_keeping(const std::shared_ptr<const void>& source) {
        List& list = get();
        if (!impl_->source)
            impl_->source = source;
        return list;
    }
    bool has_items() const { return impl_ && !impl_->list.empty(); }
    size_t use_count() const { return impl_ ? impl_->count : 0; }

    void release() {
        impl* held = std::exchange(impl_, nullptr);
        if (held && --held->count == 0)
            destroy(held);
    }

private:
    // Specialised for child lists so that deep trees are freed without deep recursion.
    static void destroy(impl* held) { delete held; }

    mutable impl* impl_ = nullptr;
};

} // namespace orvik::xml
