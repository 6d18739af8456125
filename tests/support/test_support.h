#pragma once
// Helpers shared by the tests: scratch directories, files, running the tools.

#include "platform/list_view.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A fresh directory under the system's temporary directory, removed with the object.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// An environment variable set (or, with null, unset) for the object's lifetime.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~scoped_env() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A directory made read-only (mode 0500) for the object's lifetime, such that writing into
// it fails also for root: root's right to pass over permissions is dropped from the calling
// thread meanwhile, and from threads it starts (download workers). `works()` is false where
// that could not be had; the test should skip then.
class read_only_dir {
public:
    explicit read_only_dir(const std::filesystem::path& dir);
    ~read_only_dir();
    read_only_dir(const read_only_dir&) = delete;
    read_only_dir& operator=(const read_only_dir&) = delete;
    bool works() const { return works_; }

private:
    std::filesystem::path dir_;
    bool dropped_ = false;
    bool works_ = false;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

// Converts with the C library's iconv, an independent judge of our own conversions;
// "" when the text cannot be converted.
std::string iconv_convert(const std::string& text, const char* from, const char* to);

// Path of a file under tests/data/.
std::string data_file(const std::string& name);
// The third-party feed corpus: $ORVIK_CORPUS when set, else "shared/corpus" beside the
// source directory; "" when it has no feeds/.
std::string corpus_dir();
// Whether a missing corpus fails the corpus tests rather than skipping them: where $CI is set.
bool corpus_required();

// Begins a corpus test: skips it without the corpus, or fails it where the corpus is
// required.
#define ORVIK_CORPUS_OR_SKIP(dir)                                                                  \
    do {                                                                                           \
        if ((dir).empty()) {                                                                       \
            if (test_support::corpus_required())                                                   \
                FAIL() << "the feed corpus is absent (set ORVIK_CORPUS)";                          \
            GTEST_SKIP() << "the feed corpus is absent";                                           \
        }                                                                                          \
    } while (false)

struct command_result {
    int exit_code = -1;
    std::string out;
    std::string err;
};
// Runs argv (no shell) and collects its exit code and both output streams.
command_result run(const std::vector<std::string>& argv);

// What each row of a news list shows (data, image, caption, sub-items), for comparing two
// fillings.
std::vector<std::string> row_texts(const platform::list_view& list);

} // namespace test_support
