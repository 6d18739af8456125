/*
 * Runs the command-line tool on feed files in several encodings and compares its exit code and
 * printed encoding name exactly. One UTF-8 text is converted for the encoded samples, so those
 * cases differ in bytes and not in wording.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

using test_support::run;
using test_support::temp_dir;

namespace {

std::string iconv_convert(const std::string& text, const char* to) {
    return test_support::iconv_convert(text, "UTF-8", to);
}

const std::string russian_feed =
    "<rss><channel><title>Новости</title><item><description>Во вторник в Москве прошло "
    "заседание правительства, на котором обсуждали бюджет на следующий год и расходы на "
    "образование.</description></item></channel></rss>";

TEST(ToolCharset, PrintsTheDetectedEncoding) {
    temp_dir dir;
    struct detection {
        // A std::string carries its own length, which the UTF-16LE sample needs: there "<" is the
        // bytes 3C 00, and a C string would end at that zero.
        std::string bytes;
        const char* out;
    };
    // Pure ASCII and empty files print a bare newline and still exit with 0, so finding no
    // encoding is a result and not an error.
    for (const detection& c : {
             detection{iconv_convert(russian_feed, "WINDOWS-1251"), "windows-1251\n"},
             detection{iconv_convert(russian_feed, "KOI8-R"), "koi8-r\n"},
             detection{iconv_convert(russian_feed, "CP866"), "cp866\n"},
             detection{russian_feed, "utf-8\n"},
             detection{iconv_convert(russian_feed, "UTF-16LE"), "utf-16\n"},
             detection{"<rss><channel><title>English only</title></channel></rss>", "\n"},
             detection{"", "\n"},
         }) {
        const std::string path = dir.file("feed.xml");
        test_support::write_bytes(path, c.bytes);
        const auto result = run({ORVIK_TOOL_PATH, "charset", path});
        EXPECT_EQ(result.exit_code, 0) << c.out;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(ToolCharset, AFileThatCannotBeReadExitsWithOne) {
    temp_dir dir;
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "charset", dir.file("missing.xml")}).exit_code, 1);
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "charset", dir.path().string()}).exit_code, 1);
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "charset"}).exit_code, 1);
}

} // namespace
