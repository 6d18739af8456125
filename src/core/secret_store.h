#pragma once
// Protection of the passwords kept in the program's files. A protected value reads
// "enc1:" + base64 of (12-byte nonce, AES-256-GCM ciphertext, 16-byte tag) under a random
// key of the user's own, kept in a file only the user may read. A value without the
// marker is clear text from an older file. Safe to use from several threads.

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

class secret_store {
public:
    // The user's key file: $XDG_CONFIG_HOME/orvik-rss/secret.key, by default under
    // ~/.config; the location is looked up when the key is first needed.
    secret_store() = default;
    explicit secret_store(std::string key_file) : key_file_(std::move(key_file)) {}
    secret_store(const secret_store&) = delete;
    secret_store& operator=(const secret_store&) = delete;

    // The form to store: "" for "", otherwise a protected value. Creates the key file
    // (mode 0600, its directory 0700) on first use. nullopt when no key can be had;
    // the caller must then not store the value at all.
    std::optional<std::string> protect(std::string_view clear) const;
    // The clear text of a stored value; a value without the marker is returned as it
    // is. nullopt when a protected value cannot be decrypted (other key, damaged).
    std::optional<std::string> reveal(std::string_view stored) const;
    // Whether `stored` may stay as it is for the clear text `clear`: "" for "", or a
    // protected value of `clear`. A value that cannot be decrypted keeps standing for ""
    // so that a lost key file does not wipe it at the next save.
    bool keeps(std::string_view stored, std::string_view clear) const;

    static bool is_protected(std::string_view stored);
    static std::string user_key_file();
    // The key file used; decided at the first use when not given.
    std::string key_file() const;

private:
    using key_bytes = std::array<unsigned char, 32>;
    // The key, read or (when `create`) made on first use; nullptr when there is none.
    const key_bytes* key(bool create) const;

    mutable std::mutex mutex_;
    mutable std::string key_file_;
    mutable key_bytes key_{};
    mutable bool have_key_ = false;
};

} // namespace orvik
