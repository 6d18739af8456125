#pragma once
// A name or text of a node: either a view into the document the tree was built from
// (borrowed, no copy made) or bytes of its own. Building a tree copies no text; the list
// that holds a borrowing node keeps the document alive. A copy or a move always owns
// its bytes, since it may outlive that list.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace orvikxml {

class borrowed_string {
public:
    borrowed_string() = default;
    explicit borrowed_string(std::string_view text) { assign(text); }
    borrowed_string(const borrowed_string& other) { assign(other.view_); }
    borrowed_string(borrowed_string&& other) noexcept { take(other); }
    borrowed_string& operator=(const borrowed_string& other) {
        if (this != &other)
            assign(other.view_);
        return *this;
    }
    borrowed_string& operator=(borrowed_string&& other) noexcept {
        if (this != &other)
            take(other);
        return *this;
    }

    // Points at bytes that the caller keeps alive for as long as this string lives.
    void borrow(std::string_view text) {
        owned_.reset();
        view_ = text;
    }
    // Copies the bytes; text may point into this string itself.
    void assign(std::string_view text) {
        std::unique_ptr<char[]> copy;
        if (!text.empty()) {
            copy.reset(new char[text.size()]);
            std::memcpy(copy.get(), text.data(), text.size());
        }
        view_ = std::string_view(copy.get(), text.size());
        owned_ = std::move(copy);
    }

    // Drops the first n bytes without copying.
    void remove_prefix(size_t n) { view_.remove_prefix(n); }

    std::string_view view() const { return view_; }
    operator std::string_view() const { return view_; }
    bool empty() const { return view_.empty(); }
    size_t size() const { return view_.size(); }

private:
    void take(borrowed_string& other) {
        if (other.owned_ || other.view_.empty()) {
            owned_ = std::move(other.owned_);
            view_ = other.view_;
        } else {
            assign(other.view_);
        }
        other.view_ = {};
    }

    std::string_view view_;
    std::unique_ptr<char[]> owned_;
};

} // namespace orvikxml
