/*
 * Turns a password into an authenticated, encrypted text for storage and back again. Both
 * directions take the 32-byte key from key(), which reads the key file until a read succeeds and
 * then holds the result under mutex_; protect may have the file created, while reveal works only
 * with a key that is already there. The buffer that protect packs as nonce, ciphertext and tag is
 * taken apart by reveal with the same sizes. On top of reveal, keeps decides whether a stored text
 * still stands for a given password.
 */
#include "core/secret_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvik {

namespace {

constexpr std::string_view marker = "enc1:";
// These sizes lay out the sealed buffer in both directions, so a change makes values already
// stored unreadable. Twelve bytes is also OpenSSL's default nonce length for GCM, which is why no
// call sets it.
constexpr size_t nonce_size = 12;
constexpr size_t tag_size = 16;
// Binds the ciphertext to its use, so a value cannot be passed off as another kind.
constexpr std::string_view associated_data = "orvik-rss password";

struct cipher_context_free {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using cipher_context = std::unique_ptr<EVP_CIPHER_CTX, cipher_context_free>;

// Closes the descriptor on each way out of a function. A negative fd owns nothing, so code that
// closes early sets it to -1.
struct fd_owner {
    int fd = -1;
    ~fd_owner() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string base64_encode(const std::vector<unsigned char>& bytes) {
    // The extra byte takes the NUL that EVP_EncodeBlock writes after the text; the resize below
    // drops it. A 3-character password seals to 12 + 3 + 16 = 31 bytes, which gives 4 * 11 = 44
    // characters in a buffer of 45.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    out.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return out;
}

std::optional<std::vector<unsigned char>> base64_decode(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int length =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t padding = 0;
    // For 44 characters ending in "==" the decoder reports 33 bytes, of which 31 are data.
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(static_cast<size_t>(length) - padding);
    return out;
}

bool read_key(const std::string& path, std::array<unsigned char, 32>& key) {
    fd_owner in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return false;
    // One byte more than a key, so that a longer file is noticed and refused instead of being cut
    // to fit.
    unsigned char buffer[33];
    size_t got = 0;
    while (got < sizeof buffer) {
        const ssize_t n = ::read(in.fd, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got != key.size())
        return false;
    std::copy(buffer, buffer + key.size(), key.begin());
    return true;
}

// Writes a fresh key to a private temporary file and links it into place, so that a
// reader never sees half a key and two processes starting at once agree on one key.
bool create_key(const std::string& path) {
    std::array<unsigned char, 32> key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return false;
    std::error_code error;
    const auto directory = std::filesystem::path(path).parent_path();
    if (!directory.empty() && !std::filesystem::exists(directory, error)) {
        // Only a directory made here gets the private mode; one that existed keeps its own.
        std::filesystem::create_directories(directory, error);
        ::chmod(directory.c_str(), 0700);
    }
    // The temporary lies beside the key because a hard link cannot cross file systems. mkstemp
    // replaces the X's in the string itself, which then holds the name to link and unlink.
    std::string temporary = path + ".tmp-XXXXXX";
    fd_owner out{::mkstemp(temporary.data())};
    if (out.fd < 0)
        return false;
    // A short write counts as a failure, and the bytes are synced before the link gives them their
    // final name.
    const bool written =
        ::fchmod(out.fd, 0600) == 0 &&
        ::write(out.fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
        ::fsync(out.fd) == 0;
    ::close(out.fd);
    // Keeps the destructor from closing the same number again, which another thread may have been
    // given by then.
    out.fd = -1;
    // Another process may have linked its key first; the caller then reads that one.
    const bool placed =
        written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(temporary.c_str());
    return placed;
}

std::string home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

} // namespace

bool secret_store::is_protected(std::string_view stored) {
    return stored.starts_with(marker);
}

std::string secret_store::user_key_file() {
    std::string config;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = home_directory() + "/.config";
    return config + "/orvik-rss/secret.key";
}

std::string secret_store::key_file() const {
    std::lock_guard guard(mutex_);
    if (key_file_.empty())
        key_file_ = user_key_file();
    return key_file_;
}

// Once have_key_ is set, key_ is not written again, so the pointer can be used after the lock is
// released. A failure is not remembered: the next call reads the file again.
const secret_store::key_bytes* secret_store::key(bool create) const {
    std::lock_guard guard(mutex_);
    if (have_key_)
        return &key_;
    if (key_file_.empty())
        key_file_ = user_key_file();
    have_key_ = read_key(key_file_, key_);
    // The key is read back from the file, since another process may have linked its own first. An
    // existing file of the wrong length is not replaced, and the result is then nullptr.
    if (!have_key_ && create && create_key(key_file_))
        have_key_ = read_key(key_file_, key_);
    return have_key_ ? &key_ : nullptr;
}

std::optional<std::string> secret_store::protect(std::string_view clear) const {
    if (clear.empty())
        return std::string();
    const key_bytes* k = key(true);
    if (!k)
        return std::nullopt;
    std::vector<unsigned char> sealed(nonce_size + clear.size() + tag_size);
    // GCM must not repeat a nonce under one key, so each call draws a new one; protecting the same
    // password twice gives different texts.
    if (RAND_bytes(sealed.data(), nonce_size) != 1)
        return std::nullopt;
    cipher_context context(EVP_CIPHER_CTX_new());
    int length = 0;
    int final_length = 0;
    const auto* aad = reinterpret_cast<const unsigned char*>(associated_data.data());
    // The update without an output buffer feeds in the associated data, the next one encrypts
    // behind the nonce. The tag exists only after the final step, so it is fetched last.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, k->data(), sealed.data()) !=
            1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, aad,
                          static_cast<int>(associated_data.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), sealed.data() + nonce_size, &length,
                          reinterpret_cast<const unsigned char*>(clear.data()),
                          static_cast<int>(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), sealed.data() + nonce_size + length, &final_length) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tag_size,
                            sealed.data() + nonce_size + clear.size()) != 1)
        return std::nullopt;
    return std::string(marker) + base64_encode(sealed);
}

std::optional<std::string> secret_store::reveal(std::string_view stored) const {
    if (!is_protected(stored))
        return std::string(stored);
    const auto sealed = base64_decode(stored.substr(marker.size()));
    // With fewer than 28 bytes the subtraction for text_size below would wrap around.
    if (!sealed || sealed->size() < nonce_size + tag_size)
        return std::nullopt;
    // No key is created here, because a new one could not open a value sealed under another.
    const key_bytes* k = key(false);
    if (!k)
        return std::nullopt;
    const size_t text_size = sealed->size() - nonce_size - tag_size;
    std::string clear(text_size, '\0');
    std::vector<unsigned char> tag(sealed->end() - tag_size, sealed->end());
    cipher_context context(EVP_CIPHER_CTX_new());
    int length = 0;
    int final_length = 0;
    auto* out = reinterpret_cast<unsigned char*>(clear.data());
    const auto* aad = reinterpret_cast<const unsigned char*>(associated_data.data());
    // The final step compares the tag, so the tag has to be set before it. Until that step
    // succeeds the decrypted text is unproven; a wrong key or a changed byte ends in nullopt.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, k->data(), sealed->data()) !=
            1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &length, aad,
                          static_cast<int>(associated_data.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &length, sealed->data() + nonce_size,
                          static_cast<int>(text_size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tag_size, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + length, &final_length) != 1)
        return std::nullopt;
    return clear;
}

// Compares clear texts, as the random nonce makes protected ones differ even for equal passwords.
// A stored clear text is refused, which leads the caller to replace it with a protected value.
bool secret_store::keeps(std::string_view stored, std::string_view clear) const {
    if (stored.empty())
        return clear.empty();
    if (!is_protected(stored))
        return false;
    const auto revealed = reveal(stored);
    return revealed ? *revealed == clear : clear.empty();
}

} // namespace orvik
