/*
 * Feeds small documents to the tool's xml command and compares the printed tree and the outcome
 * line exactly. Scanning and building are reported separately on standard error, and neither
 * failure changes the exit code of 0.
 */
#include "test_support.h"

#include <gtest/gtest.h>

using test_support::run;
using test_support::temp_dir;

namespace {

struct tool_case {
    const char* input;
    const char* out;
    const char* err;
};

TEST(ToolXml, PrintsTheTreeAndTheOutcome) {
    temp_dir dir;
    const auto path = dir.file("in.xml");
    // The byte order mark, the line break before CDATA and the comment leave no trace in the tree.
    // Text after a child element fails the build, and a cut tag fails the scan, yet the tree is
    // printed both times.
    for (const tool_case& c : {
             tool_case{"\xEF\xBB\xBF<a>t</a>", "<a>t</a>\n", "scan=ok build=ok\n"},
             tool_case{"<a x=\"1\"/>", "<a x=\"1\" />\n", "scan=ok build=ok\n"},
             tool_case{"<a>\r\n<![CDATA[x < y]]></a>", "<a><![CDATA[x < y]]></a>\n",
                       "scan=ok build=ok\n"},
             tool_case{"<!-- x > y --><a/>", "<a />\n", "scan=ok build=ok\n"},
             tool_case{"<a>t<b/>u</a>", "<a>\n    t\n    <b />\nu\n</a>\n",
                       "scan=ok build=failed\n"},
             tool_case{"<a>t</a ><b", "<a>t</a>\n", "scan=failed build=ok\n"},
         }) {
        test_support::write_bytes(path, c.input);
        const auto result = run({ORVIK_TOOL_PATH, "xml", path});
        EXPECT_EQ(result.exit_code, 0) << c.input;
        EXPECT_EQ(result.out, c.out) << c.input;
        EXPECT_EQ(result.err, c.err) << c.input;
    }
}

TEST(ToolXml, AMissingFileExitsWithOne) {
    // A missing file, a missing argument and an unknown command share exit code 1.
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "xml", "/nonexistent.xml"}).exit_code, 1);
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "xml"}).exit_code, 1);
    EXPECT_EQ(run({ORVIK_TOOL_PATH, "no-such-command"}).exit_code, 1);
}

} // namespace
