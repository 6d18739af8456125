#include "content/ansi.h"
#include "content/entities.h"
#include "core/secret_store.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "feeds/opml2tree.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

using namespace orvik;

using orvik::feed_t;
using orvik::opml2tree;
using platform::tree_node;
using test_support::data_file;
using test_support::read_bytes;

namespace {

// The member order matters: dir must exist before secrets takes a path in it, and secrets before
// list is built from it.
struct feed_list : ::testing::Test {
    test_support::temp_dir dir;
    std::shared_ptr<orvik::secret_store> secrets =
        std::make_shared<orvik::secret_store>(dir.file("secret.key"));
    opml2tree list{secrets};
    platform::tree_view tree;

    // Goes on after a failed load and returns just the load's result, so a test can look at what a
    // broken file left in the tree. The expanded state is restored last because it needs the nodes
    // that fill makes.
    bool open(const std::string& path) {
        const bool loaded = list.load(path);
        list.attach(&tree);
        list.fill();
        list.restore_expanded();
        return loaded;
    }
    // The saved file's text with line ends as read back in text mode.
    std::string save_and_read(bool utf8 = false) {
        // The name is fixed, so each call overwrites the file of the one before; tests that reload
        // it use the same name.
        const std::string path = dir.file("saved.opml");
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(list.save(path, utf8));
        std::string text = read_bytes(path);
        // Lets the expected strings use plain \n. A test that cares about the real line ends has
        // to read the bytes itself.
        std::erase(text, '\r');
        return text;
    }
    // Captions are compared byte by byte, so Cyrillic text has to go through ansi first. The
    // result is null when no caption matches.
    tree_node* node(const std::string& caption) {
        tree_node* found = nullptr;
        tree.for_each([&](tree_node& n) {
            // The walk goes on over the remaining nodes, so the first match has to be protected
            // from later nodes with the same caption.
            if (!found && n.text() == caption)
                found = &n;
        });
        return found;
    }
};

// Captions in tree order with children in brackets: "A(a1, a2) B".
std::string shape(const platform::tree_view& tree) {
    std::string out;
    // A lambda has no name inside its own body, so it is handed itself as the first argument to be
    // able to recurse.
    auto write = [&](auto&& self, const tree_node& n) -> void {
        out += n.text();
        // A folder without children is written like a feed, with no empty brackets.
        if (!n.has_children())
            return;
        out += '(';
        for (size_t i = 0; i < n.child_count(); ++i) {
            out += i ? ", " : "";
            self(self, *n.child(i));
        }
        out += ')';
    };
    for (size_t i = 0; i < tree.top_count(); ++i) {
        // Top nodes are parted by a space and children by a comma. Captions may contain both, so
        // the result is good for comparing and not for parsing.
        out += i ? " " : "";
        write(write, *tree.top(i));
    }
    return out;
}

// Every address in tree order.
std::string addresses(const platform::tree_view& tree) {
    std::string out;
    // Each record is dereferenced, so the tree may hold only nodes that have one. Addresses come
    // out as the record stores them, entities included.
    tree.for_each([&](tree_node& n) { out += orvik::record_of(n)->xmlUrl.value() + " "; });
    return out;
}

// Kept in UTF-8 like the source; comparisons pass it through ansi, because captions are held in
// that encoding. It nests three levels deep: Новости holds Регионы, which holds Фонтанка.ру.
const char* const feedly_shape =
    "Новости(Лента.ру : Главное, BBC News - World, Регионы(Фонтанка.ру)) "
    "Технологии(Хабр: лучшее за сутки, Ars Technica) Без папки «вне»";

} // namespace

TEST_F(feed_list, reads_utf8_lists_and_saves_them_in_windows_1251) {
    ASSERT_TRUE(open(data_file("opml20-feedly-nested-utf8-cyrillic.opml")));
    EXPECT_EQ(shape(tree), ansi(feedly_shape));
    const std::string urls = addresses(tree);
    EXPECT_NE(urls.find("https://habr.com/ru/rss/best/daily/?fl=ru&amp;limit=100"),
              std::string::npos);

    const std::string saved = save_and_read();
    EXPECT_TRUE(saved.starts_with("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml "
                                  "version=\"1.0\">\n"));
    EXPECT_NE(saved.find(ansi("title=\"Лента.ру : Главное\" text=\"Лента.ру : Главное\" "
                              "xmlUrl=\"https://lenta.ru/rss/top7\" count=\"0\" feedId=\"")),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find(ansi("htmlUrl=\"https://lenta.ru\" category=\"/Новости\" type=\"rss\"")),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("htmlUrl=\"https://www.bbc.co.uk/news/world\""), std::string::npos)
        << "another reader's attributes are kept";
    EXPECT_NE(read_bytes(dir.file("saved.opml")).find("\r\n"), std::string::npos);

    opml2tree again{secrets};
    platform::tree_view again_tree;
    ASSERT_TRUE(again.load(dir.file("saved.opml")));
    again.attach(&again_tree);
    again.fill();
    EXPECT_EQ(shape(again_tree), ansi(feedly_shape));
    EXPECT_EQ(addresses(again_tree), urls);
}

TEST_F(feed_list, saves_the_utf8_form_on_request) {
    ASSERT_TRUE(open(data_file("opml20-feedly-nested-utf8-cyrillic.opml")));
    const std::string saved = save_and_read(true);
    EXPECT_TRUE(saved.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    // Searched without ansi: the file now holds the same UTF-8 bytes as this source.
    EXPECT_NE(saved.find("Фонтанка.ру"), std::string::npos);
    opml2tree again{secrets};
    platform::tree_view again_tree;
    ASSERT_TRUE(again.load(dir.file("saved.opml")));
    again.attach(&again_tree);
    again.fill();
    // Once loaded, captions are back in the ansi encoding, so both saved forms give the same
    // shape.
    EXPECT_EQ(shape(again_tree), ansi(feedly_shape));
}

TEST_F(feed_list, reads_a_utf8_file_that_only_has_a_byte_order_mark) {
    ASSERT_TRUE(open(data_file("opml-utf8-bom-undeclared.opml")));
    // The match shows that the mark alone made the reader decode UTF-8; bytes taken as
    // windows-1251 would give other letters.
    EXPECT_EQ(shape(tree), ansi("Дзен Python"));
}

TEST_F(feed_list, builds_records_groups_captions_and_images_from_its_own_file) {
    ASSERT_TRUE(open(data_file("opml-windows1251-own-groups-password.opml")));
    EXPECT_EQ(shape(tree), ansi("Работа(Сервер [12], Без группы) Закрытая(Внутри)"));
    ASSERT_EQ(list.groups().size(), 2u);
    EXPECT_EQ(list.find_group("Work")->color, 65280) << "a later group of a name wins";
    EXPECT_EQ(list.find_group("Home")->color, -1);

    tree_node* work = node(ansi("Работа"));
    tree_node* server = node(ansi("Сервер [12]"));
    tree_node* ungrouped = node(ansi("Без группы"));
    tree_node* closed = node(ansi("Закрытая"));
    // Compared by address: a record points at the list's own group object and not at a copy of it.
    EXPECT_EQ(orvik::record_of(*work)->group_ref, list.find_group("Work"));
    EXPECT_EQ(orvik::record_of(*server)->group_ref, list.find_group("Home"));
    // A feed left without a group has neither the pointer nor the name, so a save has no group to
    // write for it.
    EXPECT_EQ(orvik::record_of(*ungrouped)->group_ref, nullptr);
    EXPECT_FALSE(orvik::record_of(*ungrouped)->group.is_set());
    // In memory the password is in clear text; protection is applied when the list is saved.
    EXPECT_EQ(*orvik::record_of(*server)->password, "old-clear-secret");

    EXPECT_TRUE(work->expanded());
    EXPECT_FALSE(closed->expanded());
    // The open folder has image 6 and the collapsed one 9. For the feeds, 5 and 1 are the images
    // the pause tests expect for a paused and an active feed.
    EXPECT_EQ(work->image(), 6);
    EXPECT_EQ(closed->image(), 9);
    EXPECT_EQ(server->image(), 5);
    EXPECT_EQ(ungrouped->image(), 1);
}

TEST_F(feed_list, writes_groups_state_and_protected_passwords_back) {
    ASSERT_TRUE(open(data_file("opml-windows1251-own-groups-password.opml")));
    node(ansi("Работа"))->set_expanded(false);
    node(ansi("Закрытая"))->set_expanded(true);
    const std::string saved = save_and_read();
    EXPECT_NE(saved.find("<groups>\n"
                         "            <group name=\"Home\" color=\"-1\" />\n"
                         "            <group name=\"Work\" color=\"65280\" />\n"
                         "        </groups>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<dateModified>14.12.2026 10:00:00</dateModified>"), std::string::npos)
        << "the head is kept";
    EXPECT_NE(saved.find(ansi("<outline title=\"Работа\" text=\"Работа\" expanded=\"false\" "
                              "group=\"Work\">")),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find(ansi("<outline title=\"Закрытая\" text=\"Закрытая\" expanded=\"true\">")),
              std::string::npos);
    EXPECT_NE(saved.find("interval=\"0,5\""), std::string::npos);
    EXPECT_EQ(saved.find("group=\"x\""), std::string::npos);
    EXPECT_EQ(saved.find("old-clear-secret"), std::string::npos);
    EXPECT_NE(saved.find("password=\"enc1:"), std::string::npos);
    EXPECT_NE(
        saved.find(ansi("<outline title=\"Внутри\" text=\"Внутри\" "
                        "xmlUrl=\"http://example.org/in\" count=\"0\" feedId=\"example.org.in\" "
                        "type=\"rss\" />")),
        std::string::npos)
        << "filling gives a feed without a count the count 0";

    opml2tree again{secrets};
    platform::tree_view again_tree;
    ASSERT_TRUE(again.load(dir.file("saved.opml")));
    again.attach(&again_tree);
    again.fill();
    tree_node* server = again_tree.first()->first_child();
    EXPECT_EQ(*orvik::record_of(*server)->password, "old-clear-secret");
}

TEST_F(feed_list, control_characters_from_servers_never_reach_the_file) {
    auto feed = std::make_unique<feed_t>();
    feed->title = "T\x02";
    feed->xmlUrl = "http://example.org/c";
    feed->ETag = "\"tag\x01\"";
    // A hex escape in C++ swallows each hex digit that follows it. \x0bmore works because m is not
    // one; a word starting with a to f would change the byte.
    feed->description = "\x1b[1mbold\x1b[0m\tand\x0bmore";
    list.attach(&tree);
    orvik::apply_image(tree.add(nullptr, "T", std::move(feed)));
    // Both encodings are tried, as the filter has to work whichever form is written.
    for (const bool utf8 : {false, true}) {
        const std::string saved = save_and_read(utf8);
        // The cast is needed where char is signed: bytes from 0x80 up would be negative there and
        // count as control characters. Line feeds and tabs are allowed.
        for (const char c : saved)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                << "byte " << int(c) << " in " << saved;
        EXPECT_NE(saved.find("ETag=\"\"tag\"\""), std::string::npos) << saved;
        // Just the control bytes go, and what surrounds them closes up: the escape before [1m is
        // dropped while [1m stays, and and\x0bmore becomes andmore. The tab is kept.
        EXPECT_NE(saved.find("description=\"[1mbold[0m\tandmore\""), std::string::npos) << saved;
    }
}

TEST_F(feed_list, writes_a_lone_folder_as_an_empty_outline) {
    list.attach(&tree);
    // No xmlUrl is set, which makes the record a folder.
    auto folder = std::make_unique<feed_t>();
    folder->title = "F";
    orvik::apply_image(tree.add(nullptr, "F", std::move(folder)));
    // A node without a record must leave no trace: the body expected below holds the folder and
    // nothing else.
    tree.add(nullptr, "no record");
    const std::string saved = save_and_read();
    EXPECT_NE(saved.find("<body>\n        <outline title=\"F\" text=\"F\" />\n    </body>"),
              std::string::npos)
        << saved;
}

TEST_F(feed_list, saves_an_empty_tree_as_a_document_the_next_start_can_read) {
    list.attach(&tree);
    // Raised first, so that the check after the save shows the flag being cleared and not merely
    // never set.
    list.set_modified();
    const std::string saved = save_and_read();
    EXPECT_NE(saved.find("<body />"), std::string::npos) << saved;
    EXPECT_FALSE(list.modified());
    opml2tree again{secrets};
    EXPECT_TRUE(again.load(dir.file("saved.opml")));
}

TEST_F(feed_list, a_failed_save_keeps_the_old_file_and_the_modified_flag) {
    const std::string target = dir.file("feeds.opml");
    const std::string old_text = read_bytes(data_file("opml-utf8-bom-undeclared.opml"));
    test_support::write_bytes(target, old_text);
    // Nothing is loaded or attached yet, so the save has to refuse before it touches the existing
    // file.
    EXPECT_FALSE(list.save(target)) << "no tree attached";
    EXPECT_EQ(read_bytes(target), old_text);

    ASSERT_TRUE(open(target));
    list.set_modified();
    // The parent directory does not exist, so no file can be created there.
    EXPECT_FALSE(list.save(dir.file("missing/feeds.opml")));
    std::filesystem::create_directory(dir.file("a-directory"));
    // Here the target exists but is a directory, which must be neither written nor replaced.
    EXPECT_FALSE(list.save(dir.file("a-directory")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a-directory")));
    // Two saves have failed by now; the flag must stay up or the changes would count as saved.
    EXPECT_TRUE(list.modified());
    EXPECT_EQ(read_bytes(target), old_text);

    // Without a path the list goes back to the file it was loaded from, and the failed saves to
    // other paths have not changed that. The text differs because the list writes its own form of
    // the document.
    EXPECT_TRUE(list.save());
    EXPECT_FALSE(list.modified());
    EXPECT_NE(read_bytes(target), old_text);
}

TEST_F(feed_list, shows_what_a_broken_file_built_without_its_groups) {
    // The load reports failure, yet open still fills the tree with the outlines read before the
    // break.
    EXPECT_FALSE(open(data_file("opml-unclosed-tag-inside-outline.opml")));
    EXPECT_TRUE(list.groups().empty());
    EXPECT_EQ(shape(tree), "A Folder(B)") << "elements other than outlines are skipped";
    EXPECT_FALSE(orvik::record_of(*tree.first())->group.is_set());
    EXPECT_EQ(save_and_read().find("group="), std::string::npos);

    // Opening a missing file drops what the last one built: the tree is emptied and the document
    // goes back to a bare head, while the new name is taken all the same.
    EXPECT_FALSE(open(dir.file("no-such-file.opml")));
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(list.file_name(), dir.file("no-such-file.opml"));
    EXPECT_EQ(list.document().to_string(), "<opml>\n    <head />\n</opml>\n");
}

TEST_F(feed_list, filling_again_replaces_the_nodes_and_deletes_their_records) {
    ASSERT_TRUE(open(data_file("opml20-feedly-nested-utf8-cyrillic.opml")));
    const size_t nodes = tree.size();
    // The handle is kept instead of the pointer, because the node itself is gone after the next
    // fill.
    const auto first = tree.first()->handle();
    list.fill();
    EXPECT_EQ(tree.size(), nodes);
    // The same number of nodes with a handle that finds nothing means the nodes were made anew and
    // not reused.
    EXPECT_EQ(tree.find(first), nullptr);
}

TEST_F(feed_list, import_appends_another_list_and_saves) {
    const std::string own = dir.file("feeds.opml");
    // Import writes to the list's own file, so the test works on a copy and leaves the shared data
    // file as it is.
    test_support::write_bytes(own, read_bytes(data_file("opml-utf8-bom-undeclared.opml")));
    ASSERT_TRUE(open(own));
    opml2tree other{secrets};
    ASSERT_TRUE(other.load(data_file("opml10-thunderbird-amp-in-addresses.opml")));

    EXPECT_TRUE(list.import(other.document()));
    // Imported nodes follow the ones already there, with their folders intact.
    EXPECT_EQ(shape(tree), ansi("Дзен Python Search & News(Query feed, Kernel) LWN.net"));
    EXPECT_FALSE(list.modified());
    other.document().child("body").clear();
    const std::string saved = read_bytes(own);
    // Addresses are escaped once: an &amp; taken from the other file must not turn into &amp;amp;
    // on the way.
    EXPECT_NE(saved.find("xmlUrl=\"https://news.example.com/rss?q=linux&amp;hl=ru&amp;gl=RU\""),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("fz:"), std::string::npos);

    // A document without a body has nothing to take over, and the call says so by returning false.
    EXPECT_FALSE(list.import(orvik::xml::node("opml")));
}

TEST_F(feed_list, import_saves_pending_changes_first) {
    const std::string own = dir.file("feeds.opml");
    test_support::write_bytes(own, read_bytes(data_file("opml-utf8-bom-undeclared.opml")));
    ASSERT_TRUE(open(own));
    // Caption and title are separate copies, one in the node and one in the record, so a rename
    // has to set both.
    tree.first()->set_text("renamed");
    orvik::record_of(*tree.first())->title = "renamed";
    list.set_modified();
    opml2tree other{secrets};
    ASSERT_TRUE(other.load(data_file("opml10-thunderbird-amp-in-addresses.opml")));
    EXPECT_TRUE(list.import(other.document()));
    // Were the tree rebuilt from the list as it was loaded, the old caption would be back here.
    EXPECT_EQ(tree.first()->text(), "renamed");
}

TEST_F(feed_list, stamps_the_head_with_the_current_date) {
    list.attach(&tree);
    list.touch_head_date();
    const std::string saved = save_and_read();
    // The time is optional, so both 14.12.2026 10:00:00 and 14.12.2026 match. The pattern checks
    // the form, since the test cannot know the moment of the stamp.
    EXPECT_TRUE(std::regex_search(
        saved, std::regex("<head>\n        <dateModified>\\d\\d\\.\\d\\d\\.\\d{4}( "
                          "\\d\\d:\\d\\d:\\d\\d)?</dateModified>")))
        << saved;
}

TEST_F(feed_list, lists_the_body_as_an_html_page) {
    ASSERT_TRUE(open(data_file("opml10-thunderbird-amp-in-addresses.opml")));
    const std::string page = list.to_html("body { color: red }", "/pages/");
    EXPECT_TRUE(page.starts_with("<html>\n    <head>\n        <style>body { color: red }</style>"))
        << page;
    EXPECT_NE(page.find("/pages/"), std::string::npos) << page;
    EXPECT_NE(page.find("LWN.net"), std::string::npos);
    // With no style text there is nothing to put in the head, so the whole element is left out.
    EXPECT_EQ(list.to_html("", "/pages/").find("<head>"), std::string::npos);
}

TEST_F(feed_list, the_modified_flag_is_guarded_by_the_lists_lock) {
    // Another thread cannot take the list's lock, which set_modified goes through, while
    // this one holds it; once released it can.
    bool taken_while_locked = true;
    {
        orvik::proxy_lock_ptr<opml2tree> locked(list);
        // The attempt needs a thread of its own: a lock that lets its holder enter again would
        // prove nothing when tried from this one.
        std::thread([&] {
            // The variable starts as true, so the test cannot pass unless this line has run and
            // failed to take the lock.
            taken_while_locked = list.active_lock().try_enter();
            if (taken_while_locked)
                list.active_lock().leave();
        }).join();
        EXPECT_FALSE(locked->modified());
    }
    EXPECT_FALSE(taken_while_locked);
    // The temporary holds the lock until the end of the full expression, which covers the
    // set_modified call. The join makes the write visible to the check that follows.
    std::thread([&] { orvik::proxy_lock_ptr<opml2tree>(list)->set_modified(); }).join();
    EXPECT_TRUE(list.modified());
}

TEST_F(feed_list, every_feed_keeps_one_identity_of_its_own_across_loads_and_saves) {
    const std::string path = dir.file("feeds.opml");
    // Two lists pasted into one: the same feed twice, and an identity given twice.
    test_support::write_bytes(path, R"(<?xml version="1.0" encoding="windows-1251"?>
<opml version="1.0"><head/><body>
<outline title="A" text="A" xmlUrl="http://127.0.0.1/a"/>
<outline title="B" text="B" xmlUrl="http://127.0.0.1/b" feedId="kept"/>
<outline title="C" text="C" xmlUrl="http://127.0.0.1/c" feedId="kept"/>
<outline title="A again" text="A again" xmlUrl="http://127.0.0.1/a"/>
<outline title="Folder" text="Folder"/>
</body></opml>)");
    ASSERT_TRUE(open(path));
    const auto identity = [&](const char* caption) {
        return feed_identity(*record_of(*node(caption)));
    };
    EXPECT_EQ(identity("A"), feed_file_name(*record_of(*node("A"))));
    EXPECT_EQ(identity("B"), "kept");
    EXPECT_EQ(identity("C"), "kept-2");
    EXPECT_NE(identity("A again"), identity("A"));
    EXPECT_EQ(identity("A again"), feed_file_name(*record_of(*node("A again"))));
    EXPECT_FALSE(record_of(*node("Folder"))->feedId.is_set());
    EXPECT_TRUE(list.modified()) << "a changed identity is worth a save";
    const std::string saved = save_and_read();
    EXPECT_NE(saved.find("feedId=\"kept-2\""), std::string::npos) << saved;

    // The identity stays when the address changes.
    opml2tree again{secrets};
    platform::tree_view again_tree;
    ASSERT_TRUE(again.load(dir.file("saved.opml")));
    again.attach(&again_tree);
    again.fill();
    EXPECT_FALSE(again.modified());
    feed_t& a = *record_of(*again_tree.top(0));
    const std::string before = feed_identity(a);
    a.xmlUrl = std::string("http://127.0.0.1/moved");
    settle_file_name(*again_tree.top(0));
    EXPECT_EQ(feed_identity(a), before);
    EXPECT_NE(feed_file_name(a), before);
}

TEST_F(feed_list, a_new_feed_gets_an_identity_no_other_feed_has) {
    const std::string path = dir.file("feeds.opml");
    test_support::write_bytes(path, R"(<?xml version="1.0" encoding="windows-1251"?>
<opml version="1.0"><head/><body>
<outline title="A" text="A" xmlUrl="http://127.0.0.1/moved" feedId="127.0.0.1_a"/>
</body></opml>)");
    ASSERT_TRUE(open(path));
    auto record = std::make_unique<feed_t>();
    record->title = std::string("New");
    record->xmlUrl = std::string("http://127.0.0.1/a");
    tree_node& added = tree.add(nullptr, "New", std::move(record));
    settle_file_name(added);
    EXPECT_EQ(record_of(*node("A"))->feedId.value(), "127.0.0.1_a");
    EXPECT_NE(feed_identity(*record_of(added)), "127.0.0.1_a");
    EXPECT_TRUE(record_of(added)->feedId.has_content());
}

TEST_F(feed_list, saved_searches_go_through_the_file_as_they_were_and_the_starred_node_never) {
    struct search_case {
        const char* outline; // in the body; the saved search is the outline titled "S"
        const char* query;   // as the program holds it, decoded
        const char* written; // the saved search's outline as written back
    };
    const search_case cases[] = {
        {R"(<outline title="S" orvikSearch="weather"/>)", "weather",
         R"(<outline title="S" text="S" orvikSearch="weather" />)"},
        // Inside a folder, and an open folder.
        {R"(<outline title="F" expanded="true"><outline title="S" orvikSearch="a b"/></outline>)",
         "a b", R"(<outline title="S" text="S" orvikSearch="a b" />)"},
        // Blank: still a search (marked broken), not a folder.
        {R"(<outline title="S" orvikSearch=""/>)", "",
         R"(<outline title="S" text="S" orvikSearch="" />)"},
        // Quotes, a minus and markup characters, escaped in the file.
        {R"(<outline title="S" orvikSearch="&quot;a b&quot; -c &amp; &lt;d&gt;"/>)",
         "\"a b\" -c & <d>",
         R"(<outline title="S" text="S" orvikSearch="&quot;a b&quot; -c &amp; &lt;d&gt;" />)"},
        // Another reader's attributes beside it are kept.
        {R"(<outline title="S" orvikSearch="x" other="1"/>)", "x",
         R"(<outline title="S" text="S" orvikSearch="x" other="1" />)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outline);
        const std::string path = dir.file("searches.opml");
        test_support::write_bytes(path, std::string("<?xml version=\"1.0\"?><opml version=\"1.0\">"
                                                    "<head/><body>") +
                                            c.outline + "</body></opml>");
        ASSERT_TRUE(open(path));
        tree_node* search = node("S");
        ASSERT_NE(search, nullptr);
        const feed_t& record = *orvik::record_of(*search);
        EXPECT_TRUE(orvik::is_saved_search(record));
        EXPECT_TRUE(orvik::is_item_view(record));
        EXPECT_EQ(orvik::decode_entities(record.orvikSearch.value()), c.query);
        // The program's own node at the top stays out of the file.
        auto starred = std::make_unique<feed_t>();
        starred->starred_view = true;
        starred->title = "Starred";
        tree.insert(nullptr, 0, "Starred", std::move(starred));
        const std::string saved = save_and_read();
        EXPECT_NE(saved.find(c.written), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Starred"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("type=\"rss\""), std::string::npos) << saved;
        // And read again as it was.
        ASSERT_TRUE(open(dir.file("saved.opml")));
        ASSERT_NE(node("S"), nullptr);
        EXPECT_EQ(orvik::decode_entities(orvik::record_of(*node("S"))->orvikSearch.value()),
                  c.query);
    }
}
