// Feed lists written by other readers go through `orvik-tool opml` and keep every feed,
// folder, title and address.

#include "test_support.h"
#include "xml/node.h"

#include <gtest/gtest.h>

#include <filesystem>

using test_support::data_file;
using test_support::read_bytes;
using test_support::run;

namespace {

// One line per outline of the body: depth, title (or text) and address.
std::string outlines(const std::string& path) {
    // Both sides of a comparison go through the same parser, so the order of attributes and the
    // whitespace between outlines don't affect the result.
    orvik::xml::node document;
    document.load(path);
    std::string out;
    auto body = document.find("body");
    // A list without a body gives an empty string. The caller checks that its expected text isn't
    // empty, or two such lists would compare equal.
    if (body == document.end())
        return out;
    // The lambda gets itself as a parameter because it can't use its own auto variable while that
    // is being initialised. The explicit void return type is needed too, since the recursive call
    // comes before any type could be deduced.
    auto walk = [&](auto&& self, const orvik::xml::node& element, int depth) -> void {
        for (const orvik::xml::node& child : element) {
            // Skipping another element also skips whatever is nested in it.
            if (child.name() != "outline")
                continue;
            const auto title = child.find_attribute("title");
            const auto text = child.find_attribute("text");
            const auto url = child.find_attribute("xmlUrl");
            out += std::to_string(depth) + " | ";
            out += title != child.attributes_end()  ? title->value
                   : text != child.attributes_end() ? text->value
                                                    : "";
            // An outline without an address, such as a folder, still gets its line with the last
            // field empty.
            out += " | " + (url != child.attributes_end() ? url->value : "") + "\n";
            self(self, child, depth + 1);
        }
    };
    walk(walk, *body, 0);
    return out;
}

// Leaves the exit code to the caller, as some tests expect the command to fail.
test_support::command_result opml(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ORVIK_TOOL_PATH, "opml"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

} // namespace

TEST(opml_command, lists_of_other_readers_keep_every_feed_folder_title_and_address) {
    struct list_case {
        const char* fixture;
        bool utf8; // the fixture's own encoding, compared with the output of that form
    };
    const list_case cases[] = {
        {"opml20-feedly-nested-utf8-cyrillic.opml", true},
        {"opml10-thunderbird-amp-in-addresses.opml", true},
        {"opml-utf8-bom-undeclared.opml", true},
        {"opml-windows1251-own-groups-password.opml", false},
        {"opml20-utf8-titles-beyond-windows1251.opml", true},
    };
    // The directory takes the output files and also serves as XDG_CONFIG_HOME, which the child
    // processes inherit in place of the user's own setting.
    test_support::temp_dir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    for (const auto& c : cases) {
        const std::string in = data_file(c.fixture);
        const std::string same_form = dir.file("same.opml");
        // Without --utf8 the output is windows-1251, so the flag is chosen to match the fixture
        // before the outlines are compared.
        const auto converted = c.utf8 ? opml({in, same_form, "--utf8"}) : opml({in, same_form});
        // Fatal on failure, because the steps below read the file this run writes.
        ASSERT_EQ(converted.exit_code, 0) << c.fixture << ": " << converted.err;
        const std::string expected = outlines(in);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(outlines(same_form), expected) << c.fixture;

        // windows-1251 -> UTF-8 -> windows-1251 gives the same file.
        const std::string ansi_form = dir.file("ansi.opml");
        const std::string utf8_form = dir.file("utf8.opml");
        const std::string back = dir.file("back.opml");
        ASSERT_EQ(opml({in, ansi_form}).exit_code, 0);
        ASSERT_EQ(opml({ansi_form, utf8_form, "--utf8"}).exit_code, 0);
        ASSERT_EQ(opml({utf8_form, back}).exit_code, 0);
        // The bytes are compared with the first windows-1251 output and not with the fixture,
        // whose encoding and layout may differ from what the tool writes.
        EXPECT_EQ(read_bytes(back), read_bytes(ansi_form)) << c.fixture;
        EXPECT_TRUE(read_bytes(ansi_form).starts_with(
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<opml version=\"1.0\""));
        EXPECT_TRUE(
            read_bytes(utf8_form).starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    }
}

TEST(opml_command, reports_lists_it_cannot_read_or_write) {
    test_support::temp_dir dir;
    const std::string in = data_file("opml10-thunderbird-amp-in-addresses.opml");
    EXPECT_EQ(opml({dir.file("missing.opml"), dir.file("out.opml")}).exit_code, 1);
    // A failed read must not leave an output file behind. This is checked before the last run
    // below creates a file of that name.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.opml")));
    EXPECT_EQ(opml({dir.path().string(), dir.file("out.opml")}).exit_code, 1);
    // The remaining failures are an output folder that doesn't exist, a missing output argument
    // and an unknown option.
    EXPECT_EQ(opml({in, dir.file("no-dir/out.opml")}).exit_code, 1);
    EXPECT_EQ(opml({in}).exit_code, 1);
    EXPECT_EQ(opml({in, dir.file("out.opml"), "--utf16"}).exit_code, 1);

    // Malformed XML is not fatal: the command warns, exits with 0 and still writes the list,
    // including the address checked below.
    const auto broken =
        opml({data_file("opml-unclosed-tag-inside-outline.opml"), dir.file("out.opml")});
    EXPECT_EQ(broken.exit_code, 0);
    EXPECT_NE(broken.err.find("warning"), std::string::npos);
    EXPECT_NE(read_bytes(dir.file("out.opml")).find("http://example.org/b"), std::string::npos);
}

TEST(opml_command, refuses_a_list_nested_too_deep_with_the_windows_message_and_writes_nothing) {
    test_support::temp_dir dir;
    const std::string in = dir.file("deep.opml");
    std::string outlines;
    for (int level = 0; level < 5000; ++level)
        outlines += "<outline title=\"Level\">";
    outlines += "<outline title=\"Feed\" xmlUrl=\"http://127.0.0.1:1/feed\"/>";
    for (int level = 0; level < 5000; ++level)
        outlines += "</outline>";
    test_support::write_bytes(in, "<?xml version=\"1.0\"?><opml version=\"2.0\"><head/><body>" +
                                      outlines + "</body></opml>");
    const auto refused = opml({in, dir.file("out.opml")});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("Файл «deep.opml» вложен глубже"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.opml")));
}

TEST(opml_command, the_windows1251_form_keeps_other_characters_as_references_any_reader_reads) {
    test_support::temp_dir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const std::string ansi_form = dir.file("ansi.opml");
    const std::string utf8_form = dir.file("utf8.opml");
    ASSERT_EQ(opml({data_file("opml20-utf8-titles-beyond-windows1251.opml"), ansi_form}).exit_code,
              0);
    ASSERT_EQ(opml({ansi_form, utf8_form, "--utf8"}).exit_code, 0);
    const std::string ansi_text = read_bytes(ansi_form);
    // \x97 is the em dash, which windows-1251 has, so it stays a single byte. 東 is U+6771, decimal
    // 26481, which it lacks, so it becomes &#26481;. A "&#252;" that was typed as text keeps its
    // ampersand escaped as &amp;, so it can't be mistaken for a real ü.
    for (const char* kept : {
             "title=\"Z&#252;rich Caf&#233; \x97 &#26481;&#20140;\"",
             "title=\"&#26481;&#20140; &#128512;\"",
             "title=\"Write &amp;#252; for &#252;\"",
         })
        EXPECT_NE(ansi_text.find(kept), std::string::npos) << kept;
    const std::string utf8_text = read_bytes(utf8_form);
    // Going back to UTF-8 turns the references into characters again, while the escaped &amp;#252;
    // stays text.
    for (const char* shown :
         {"title=\"Zürich Café — 東京\"", "title=\"Ελληνικά\"", "title=\"Write &amp;#252; for ü\""})
        EXPECT_NE(utf8_text.find(shown), std::string::npos) << shown;
}
