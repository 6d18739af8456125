/*
 * Implements the helpers that touch the system: scratch directories, permission changes, raw file
 * access, iconv, and running a program with its output captured. The directory classes undo their
 * work in their destructors, so a case that returns early still cleans up. run() builds on
 * temp_dir and read_bytes: the child writes into scratch files, which are read back once it has
 * ended.
 */
#include "test_support.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

temp_dir::temp_dir() {
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvik-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_dir::~temp_dir() {
    // The overload with an error code reports failure without throwing, as a destructor must.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// The capabilities that let root write where permissions say no.
constexpr unsigned override_capabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Takes the capabilities out of (or back into) the calling thread's effective set; they stay
// permitted, so that they can come back.
bool set_override_capabilities(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits the capabilities over two 32-bit words, hence two elements
    // and the division by 32 below.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const unsigned capability : override_capabilities) {
        // CAP_DAC_OVERRIDE is 1, so it is bit 1 of word 0.
        const unsigned bit = 1u << (capability % 32);
        // Turning on is limited to the permitted bits, since capset refuses an effective
        // capability that is not permitted. For an ordinary user this adds nothing.
        if (on)
            data[capability / 32].effective |= data[capability / 32].permitted & bit;
        else
            data[capability / 32].effective &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

read_only_dir::read_only_dir(const std::filesystem::path& dir) : dir_(dir) {
    dropped_ = set_override_capabilities(false);
    ::chmod(dir_.c_str(), 0500);
    const std::string probe = (dir_ / "probe").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only a refusal for lack of permission counts; any other error says nothing about the mode.
    works_ = fd < 0 && errno == EACCES;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
}

read_only_dir::~read_only_dir() {
    ::chmod(dir_.c_str(), 0700);
    // Restored only if the drop went through.
    if (dropped_)
        set_override_capabilities(true);
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened gives "", the same as an empty one.
    content << in.rdbuf();
    return content.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string iconv_convert(const std::string& text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "";
    std::string in = text;
    // Four output bytes for each input byte plus 16 spare; if that were too little, iconv would
    // fail and the result be "".
    std::string out(text.size() * 4 + 16, '\0');
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    size_t in_left = in.size(), out_left = out.size();
    const size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        return "";
    // Cuts off the unused tail: 10 bytes in give a buffer of 56, and with 36 left over 20 remain.
    out.resize(out.size() - out_left);
    return out;
}

std::string data_file(const std::string& name) {
    return std::string(ORVIK_SOURCE_DIR) + "/tests/data/" + name;
}

std::string corpus_dir() {
    const char* chosen = std::getenv("ORVIK_CORPUS");
    // An ORVIK_CORPUS that is set but empty counts as unset.
    const std::filesystem::path dir =
        chosen && *chosen
            ? std::filesystem::path(chosen)
            : std::filesystem::path(ORVIK_SOURCE_DIR).parent_path() / "shared" / "corpus";
    std::error_code error;
    return std::filesystem::is_directory(dir / "feeds", error) ? dir.string() : std::string();
}

bool corpus_required() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

command_result run(const std::vector<std::string>& argv) {
    temp_dir scratch;
    const std::string out_path = scratch.file("out"), err_path = scratch.file("err");
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, so it neither flushes stdio buffers copied from the
        // parent nor runs the destructor of `scratch`, which would delete the directory under the
        // parent.
        if (!std::freopen(out_path.c_str(), "wb", stdout) ||
            !std::freopen(err_path.c_str(), "wb", stderr))
            ::_exit(127);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        // execv needs the closing null and does no PATH search, so argv[0] must be a path.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    command_result result;
    int status = 0;
    // exit_code stays -1 when fork fails or a signal ends the child; 127 can mean that the program
    // could not be executed.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    result.out = read_bytes(out_path);
    result.err = read_bytes(err_path);
    return result;
}

std::vector<std::string> row_texts(const platform::list_view& list) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < list.size(); ++i) {
        // A row reads like "7 2 Title | first | second".
        std::string row = std::to_string(list[i].data()) + " " + std::to_string(list[i].image()) +
                          " " + list[i].caption();
        for (const std::string& sub : list[i].sub_items())
            row += " | " + sub;
        rows.push_back(row);
    }
    return rows;
}

} // namespace test_support
