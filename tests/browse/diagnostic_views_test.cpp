// The feed list page (exported and shown), a feed's stored document, the failed data of a
// download and a feed text from the clipboard, against a fake window and real files.

#include "browse/diagnostic_views.h"

#include "browse_fixture.h"
#include "xml/text.h"

#include <gtest/gtest.h>

using namespace orvik;

using browse_test::reading_fixture;
using test_support::data_file;
using test_support::read_bytes;

namespace {

// A feed with a Cyrillic title and one item, as UTF-8 source text.
std::string cyrillic_feed(const std::string& declaration) {
    // The literals are UTF-8, so a declaration naming another encoding is true only after the
    // caller converts the whole text. An empty declaration gives a document that starts with the
    // rss element.
    return declaration + "<rss version=\"2.0\"><channel><title>Новости</title>"
                         "<item><title>Первая запись</title><link>http://example.org/1</link>"
                         "</item></channel></rss>";
}

// The search goes on behind the inserted text, which is needed when `to` contains `from`, as it
// does for the href prefix below; otherwise the same place would match for ever. Replacing "a" by
// "ab" in "aa" gives "aba", resumes at 2 and ends with "abab". `from` must not be empty.
std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct views_fixture : reading_fixture {
    // A failed assertion here leaves only this function; the calling test carries on with the list
    // as it is.
    void load_list() { ASSERT_TRUE(feed_list.load(data_file("opml-folder-with-two-feeds.opml"))); }
    std::string expected_page() const {
        return read_bytes(data_file("feed-list-page-folder-with-two-feeds.expected.html"));
    }
};

TEST(FeedListPage, ExportedPageLinksBarePageFileNames) {
    views_fixture f;
    f.load_list();
    const std::string target = f.home.file("exported.html");
    f.desktop.dialog_answers.push_back(target);
    EXPECT_TRUE(f.views.export_feed_list_page());
    // The file holds the text-mode form of the page, so the expected text is converted first; the
    // shown page below is compared without that step.
    EXPECT_EQ(read_bytes(target), orvik::xml::to_text_mode(f.expected_page()));
    EXPECT_TRUE(f.desktop.messages.empty());
}

TEST(FeedListPage, ShownPageLinksIntoThePagesDirectory) {
    views_fixture f;
    f.load_list();
    f.views.show_feed_list_page();
    const std::string pages = f.program.paths().pages_dir();
    // With an empty directory the replacement below would change nothing, and the test could not
    // tell a shown page from an exported one.
    ASSERT_FALSE(pages.empty());
    // One expected file serves both forms: it holds bare names, and the shown page differs by the
    // directory placed after each opening href quote.
    EXPECT_EQ(f.main_view.written, replaced_all(f.expected_page(), "href=\"", "href=\"" + pages));
    EXPECT_EQ(f.window.tabs.size(), 1u) << "the main view, no tab";
}

TEST(FeedListPage, CarriesTheUserStyleOnlyWhenThereIsOne) {
    views_fixture f;
    f.load_list();
    f.page_style = "a { color: green }\n";
    f.views.show_feed_list_page();
    // Comparing from the very first character fixes the place of the style as well as its text,
    // including the line feed it ends with.
    EXPECT_TRUE(f.main_view.written.starts_with(
        "<html>\n    <head>\n        <style>a { color: green }\n</style>"))
        << f.main_view.written;
}

TEST(FeedListPage, ExportWithoutExtensionGetsHtmlAndCancelWritesNothing) {
    views_fixture f;
    f.load_list();
    // The chosen name has no extension, so the file looked for is list.html.
    f.desktop.dialog_answers.push_back(f.home.file("list"));
    EXPECT_TRUE(f.views.export_feed_list_page());
    EXPECT_TRUE(std::filesystem::exists(f.home.file("list.html")));

    // An empty answer is a cancelled dialog: the export reports false but shows no message, unlike
    // a failed write.
    f.desktop.dialog_answers.push_back(std::nullopt);
    EXPECT_FALSE(f.views.export_feed_list_page());
    EXPECT_TRUE(f.desktop.messages.empty());
}

TEST(FeedListPage, AFileThatCannotBeCreatedIsReported) {
    views_fixture f;
    f.load_list();
    // The parent directory is never made, which is what keeps the file from being created.
    const std::string target = f.home.file("no such dir/list.html");
    f.desktop.dialog_answers.push_back(target);
    EXPECT_FALSE(f.views.export_feed_list_page());
    ASSERT_EQ(f.desktop.messages.size(), 1u);
    // The expected literals pass through `ansi` because the program's messages are windows-1251
    // text, while this source is UTF-8.
    EXPECT_EQ(f.desktop.messages[0].text, ansi("Не удалось записать файл ") + target + ".");
    EXPECT_EQ(f.desktop.messages[0].caption, ansi("Ошибка"));
    EXPECT_EQ(f.desktop.messages[0].icon, platform::message_icon::error);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(FeedSource, AStoredDocumentOpensInAnActiveTabNamedAfterTheFeed) {
    views_fixture f;
    auto& node = f.add_feed("Tech &amp; Science", "http://example.org/tech.rss");
    f.store_document("http://example.org/tech.rss", browse_test::three_item_feed());
    // The command takes its feed from the tree's selection, so the node has to be selected first.
    f.tree.select(&node);
    f.views.show_feed_source();
    ASSERT_EQ(f.window.tabs.size(), 2u);
    // The tab is sent to the stored file itself; no page is generated for it.
    EXPECT_EQ(f.window.view_of(1).current, f.document_path("http://example.org/tech.rss"));
    // The stored title holds a reference, and the caption shows the character it stands for.
    EXPECT_EQ(f.window.tabs[1].caption, "Tech & Science");
    EXPECT_EQ(f.window.active, 1u);
}

TEST(FeedSource, WithoutAUsableDocumentThePlaceholderSaysSo) {
    const char* address = "http://example.org/tech.rss";
    // The second round puts a directory at the document's path: something exists there, yet it
    // cannot be read as a document, so a bare check for existence would not be enough.
    for (const bool directory_in_its_place : {false, true}) {
        views_fixture f;
        auto& node = f.add_feed("Tech &amp; Science", address);
        if (directory_in_its_place)
            std::filesystem::create_directories(f.document_path(address));
        f.tree.select(&node);
        f.views.show_feed_source();
        // The placeholder goes to the main view and opens no tab. The title keeps its reference
        // there, since it is part of HTML.
        EXPECT_EQ(f.window.tabs.size(), 1u);
        EXPECT_NE(f.main_view.written.find(
                      ansi("<h3 align=\"center\">Tech &amp; Science - канал не загружен</h3>")),
                  std::string::npos)
            << f.main_view.written;
    }
}

TEST(FeedCommands, NeedASelectedNodeWithARecordAndSourceNeedsAFeed) {
    views_fixture f;
    // A known value, so that a copy command which wrongly wrote something, even an empty text,
    // would show.
    f.desktop.clipboard = "kept";
    const auto all_commands = [&f] {
        f.views.show_feed_source();
        f.views.show_failed_data();
        f.views.show_failed_data_as_feed();
        f.views.copy_failed_data();
    };
    all_commands(); // nothing selected
    EXPECT_EQ(f.window.tabs.size(), 1u);
    EXPECT_TRUE(f.main_view.calls.empty());
    // Added without a record, so the selection exists but the commands have nothing to work on.
    f.tree.select(&f.tree.add(nullptr, "bare node"));
    // Counted after the selection, because selecting a node may itself make calls on the main
    // view; only the commands' own calls matter.
    const auto calls = f.main_view.calls.size();
    all_commands();
    EXPECT_EQ(f.window.tabs.size(), 1u);
    EXPECT_EQ(f.main_view.calls.size(), calls);
    EXPECT_EQ(f.desktop.clipboard, "kept");

    f.tree.select(&f.add_folder("Folder"));
    const auto folder_calls = f.main_view.calls.size();
    // Only the source command is tried: a folder has a record, which is enough for the failed-data
    // commands, but no address to find a document by.
    f.views.show_feed_source();
    EXPECT_EQ(f.window.tabs.size(), 1u);
    EXPECT_EQ(f.main_view.calls.size(), folder_calls);
}

TEST(FailedData, IsShownAsTextCopiedAsItIsAndRenderedAsAFeed) {
    const struct {
        // The sample with control bytes gives its length, 8, because a plain literal would end at
        // the zero byte and leave just "a". It is split after \x01 so that the following 'c' is
        // not read as another hexadecimal digit.
        std::string data;
        std::vector<std::string> shown;  // in the raw view
        std::vector<std::string> absent; // from the raw view
    } cases[] = {
        {"", {}, {"<"}},
        {"<html><script>alert(1)</script><b>bold</b></html>",
         {"&lt;script&gt;alert(1)&lt;/script&gt;&lt;b&gt;bold"},
         {"<script", "<b>"}},
        {std::string("a\0b\x01"
                     "c\r\nd",
                     8),
         {"a&#65533;b&#65533;c\r\nd"},
         {std::string(1, '\0')}},
        {cyrillic_feed(""), {"&lt;title&gt;"}, {"<title>"}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so the tab numbers below start from one main tab every
        // time.
        views_fixture f;
        auto& node = f.add_feed("Broken &amp; co", "http://example.org/broken");
        orvik::record_of(node)->failed_data = c.data;
        f.tree.select(&node);

        f.views.show_failed_data();
        ASSERT_EQ(f.window.tabs.size(), 2u);
        EXPECT_EQ(f.window.tabs[1].caption, "...");
        EXPECT_EQ(f.window.active, 1u);
        const std::string& raw = f.window.view_of(1).written;
        if (c.data.empty()) {
            // The tab opens even without data, with nothing written into it.
            EXPECT_EQ(raw, "");
        }
        for (const auto& part : c.shown)
            EXPECT_NE(raw.find(part), std::string::npos) << raw;
        // Looks for the unescaped forms, which would make the browser treat the data as markup or
        // end the text early.
        for (const auto& part : c.absent)
            EXPECT_EQ(raw.find(part), std::string::npos) << raw;

        f.views.copy_failed_data();
        // The clipboard gets the stored bytes as they are, control characters included, unlike the
        // view, where they are replaced.
        EXPECT_EQ(f.desktop.clipboard, c.data);

        f.views.show_failed_data_as_feed();
        // The raw view stays open, so the rendering takes index 2, and a tab opens even when the
        // data is empty or no feed at all.
        ASSERT_EQ(f.window.tabs.size(), 3u);
        EXPECT_EQ(f.window.tabs[2].caption, "Broken & co");
        EXPECT_EQ(f.window.active, 2u);
    }
}

TEST(FailedData, AFeedAmongThemIsRenderedThroughTheTemplate) {
    views_fixture f;
    auto& node = f.add_feed("Broken", "http://example.org/broken");
    orvik::record_of(node)->failed_data =
        cyrillic_feed("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    f.tree.select(&node);
    f.views.show_failed_data_as_feed();
    const std::string& page = f.window.view_of(1).written;
    // Searching for the windows-1251 form shows that the UTF-8 item title was converted on its way
    // to the page.
    EXPECT_NE(page.find(ansi("Первая запись")), std::string::npos) << page;
    EXPECT_NE(page.find("http://example.org/1"), std::string::npos);
}

TEST(RenderFeedText, PagesOfUtf8AndKoi8rDocumentsComeInWindows1251) {
    views_fixture f;
    // Each entry carries the same content in different bytes, so one pair of expectations serves
    // for all four.
    const struct {
        std::string document;
    } cases[] = {
        {cyrillic_feed("<?xml version=\"1.0\" encoding=\"utf-8\"?>")},
        {cyrillic_feed("")}, // detected
        {test_support::iconv_convert(cyrillic_feed("<?xml version=\"1.0\" encoding=\"koi8-r\"?>"),
                                     "UTF-8", "KOI8-R")},
        {ansi(cyrillic_feed("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"))},
    };
    for (const auto& c : cases) {
        // Called directly, with no tab or selection involved; the fixture supplies just the
        // settings and the program directory.
        const std::string page =
            RenderFeedText(c.document, f.options(), f.program.core.program_dir);
        EXPECT_NE(page.find(ansi("Новости")), std::string::npos) << page;
        EXPECT_NE(page.find(ansi("Первая запись")), std::string::npos) << page;
    }
}

TEST(RenderFeedText, TakesTheUsersTemplateWhenTemplatesAreOn) {
    views_fixture f;
    test_support::write_bytes(f.home.file("templates/mine.xml"),
                              "<feed><heading><head></head><body>MINE %[feed_title]% "
                              "%[items]%</body></heading><item>[%[title]%]</item></feed>");
    // Both options are needed: the switch and the file, whose name is relative to the directory
    // passed below.
    f.options().templates_enabled = true;
    f.options().templates_file = "templates/mine.xml";
    const std::string page =
        RenderFeedText(cyrillic_feed(""), f.options(), f.home.path().string() + "/");
    // The heading supplies "MINE" and the feed title, and %[items]% is replaced by the item
    // template, whose brackets surround the one item's title.
    EXPECT_NE(page.find(ansi("MINE Новости [Первая запись]")), std::string::npos) << page;
}

TEST(ClipboardFeed, TheClipboardTextIsRenderedWhateverItDeclares) {
    // The desktop gives the clipboard as windows-1251 text, whatever the copied document
    // said its encoding was.
    for (const std::string declaration :
         {"", "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
          "<?xml version='1.0' encoding = 'KOI8-R' ?>",
          "\n <?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>"}) {
        views_fixture f;
        // The conversion ignores the declaration, so the utf-8 and KOI8-R ones are untrue for
        // these bytes. Decoding by them would garble the Cyrillic title that is looked for at the
        // end.
        f.desktop.clipboard = ansi(cyrillic_feed(declaration));
        f.views.show_clipboard_feed();
        ASSERT_EQ(f.window.tabs.size(), 2u) << declaration;
        EXPECT_EQ(f.window.tabs[1].caption, "Clipboard");
        EXPECT_EQ(f.window.active, 1u);
        const std::string& page = f.window.view_of(1).written;
        EXPECT_NE(page.find(ansi("Первая запись")), std::string::npos) << declaration << page;
    }
}

TEST(ClipboardFeed, EmptyClipboardDoesNothingAndOtherTextGivesAPage) {
    views_fixture f;
    // The clipboard has not been set yet, so this is the empty case.
    f.views.show_clipboard_feed();
    EXPECT_EQ(f.window.tabs.size(), 1u);
    for (const std::string text : {"just words", "<?xml", "<rss><channel><title>cut"}) {
        f.desktop.clipboard = text;
        f.views.show_clipboard_feed();
    }
    // The main view and one tab for each of the three texts; they share a fixture, so the tabs add
    // up.
    EXPECT_EQ(f.window.tabs.size(), 4u);
}

TEST(ClipboardDocument, DeclaredEncodingBecomesUtf8) {
    // Only a declaration at the very start with a closed encoding value is changed, and its quote
    // character is kept. An encoding attribute elsewhere, an unclosed value and a late declaration
    // stay as they are. References are resolved once: in "&#38;#8364;" the first part becomes '&',
    // and the resulting "&#8364;" is not resolved again.
    const struct {
        std::string text, expected;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a/>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
        {"<?xml encoding='koi8-r'?>", "<?xml encoding='utf-8'?>"},
        {"<?xml version=\"1.0\"?><a encoding=\"x\"/>",
         "<?xml version=\"1.0\"?><a encoding=\"x\"/>"},
        {"<?xml encoding=\"unclosed", "<?xml encoding=\"unclosed"},
        {"<a/><?xml encoding=\"late\"?>", "<a/><?xml encoding=\"late\"?>"},
        // A reference the desktop made for a character windows-1251 lacks, and one the
        // text itself holds.
        {ansi("Ёж &#252; &#38;#8364;"), "Ёж ü &#8364;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipboard_document(c.text), c.expected) << c.text;
}

TEST(Help, OpensTheProgramsOwnIndexInAnActiveTab) {
    views_fixture f;
    std::filesystem::create_directories(f.home.path() / "help");
    test_support::write_bytes(f.home.file("help/index.html"), "<html></html>");
    f.views.show_help();
    ASSERT_EQ(f.window.tabs.size(), 2u);
    // The directory is joined to the name without a separator, so `program_dir` has to end with
    // one.
    EXPECT_EQ(f.window.view_of(1).current, f.program.core.program_dir + "help/index.html");
    EXPECT_EQ(f.window.tabs[1].caption, ansi("Справка"));
    EXPECT_EQ(f.window.active, 1u);
}

} // namespace
