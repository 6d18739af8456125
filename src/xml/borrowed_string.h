#pragma once
// A name or text of a node: either a view into the document the tree was built from
// (borrowed, no copy made) or bytes of its own. Building a tree copies no text; the list
// that holds a borrowing node keeps the document alive. A copy or a move always owns
// its bytes, since it may outlive that list. Sixteen bytes: trees have many nodes.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace orvik::xml {

class borrowed_string {
public:
    borrowed_string() = default;
    explicit borrowed_string(std::string_view text) { assign(text); }
    borrowed_string(const borrowed_string& other) { assign(other.view()); }
    borrowed_string(borrowed_string&& other) noexcept { take(other); }
    borrowed_string& operator=(const borrowed_string& other) {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    borrowed_string& operator=(borrowed_string&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~borrowed_string() { release(); }

    // Points at bytes that the caller keeps alive for as long as this string lives.
    void borrow(std::string_view text) {
        release();
        set(text.data(), text.size(), false);
    }
    // Copies the bytes; text may point into this string itself.
    void assign(std::string_view text) {
        char* copy = nullptr;
        if (!text.empty()) {
            copy = new char[text.size()];
            std::memcpy(copy, text.data(), text.size());
        }
        release();
        set(copy, text.size(), copy != nullptr);
    }
    // Drops the first n bytes; only a borrowed text is spared the copy.
    void remove_prefix(size_t n) {
        if (owned_)
            assign(view().substr(n));
        else
            set(data_ + n, size_ - n, false);
    }

    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

private:
    void set(const char* data, size_t size, bool owned) {
        if (size > UINT32_MAX)
            throw std::length_error("XML text above 4 GB");
        data_ = data;
        size_ = static_cast<uint32_t>(size);
        owned_ = owned;
    }
    void release() {
        if (owned_)
            delete[] data_;
        owned_ = false;
    }
    // Leaves other empty; a borrowed text is copied.
    void take(borrowed_string& other) {
        if (other.owned_ || other.empty()) {
            data_ = other.data_;
            size_ = other.size_;
            owned_ = std::exchange(other.owned_, false);
        } else {
            assign(other.view());
        }
        other.set(nullptr, 0, false);
    }

    const char* data_ = nullptr;
    uint32_t size_ = 0;
    bool owned_ = false;
};

} // namespace orvik::xml
