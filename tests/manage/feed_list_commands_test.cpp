// The feed list commands against a real list file and tree, with the desktop and the feed
// dialog answered by the test.

#include "content/entities.h"
#include "feeds/feed_tree_look.h"
#include "manage/list_autosave.h"
#include "manage/move_node.h"
#include "manage_fixture.h"

#include <filesystem>
#include <functional>

using namespace orvik;
using manage_test::ManageTest;

namespace {

auto type(std::string title, std::string address = {}, std::string folder = {}) {
    return [=](feed_form& form) {
        form.title = title;
        form.title_typed = !title.empty();
        form.address = address;
        form.folder = folder;
        return true;
    };
}

TEST_F(ManageTest, NewFeedGoesWhereTheFolderFieldSays) {
    const struct {
        const char* selected; // "" for none
        const char* folder;   // as typed; "=" keeps the preselected text
        const char* preselected;
        const char* outline_of_new;
    } cases[] = {
        {"", "=", "", "News News/Alpha News/Beta Empty Gamma New"},
        {"Alpha", "=", "News", "News News/Alpha News/Beta News/New Empty Gamma"},
        {"Empty", "=", "Empty", "News News/Alpha News/Beta Empty Empty/New Gamma"},
        {"Gamma", "=", "", "News News/Alpha News/Beta Empty Gamma New"},
        {"", "Empty", "", "News News/Alpha News/Beta Empty Empty/New Gamma"},
        {"", "Fresh", "", "News News/Alpha News/Beta Empty Gamma Fresh Fresh/New"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " -> " + c.folder);
        SetUp();
        tree.select(*c.selected ? find(c.selected) : nullptr);
        dialog.shown.clear();
        const std::string folder = c.folder;
        dialog.answers = {[&](feed_form& form) {
            form.title = "New";
            form.address = "http://new.example/rss";
            if (folder != "=")
                form.folder = folder;
            return true;
        }};
        feed_list_commands commands(parts());
        platform::tree_node* added = commands.new_feed();
        ASSERT_NE(added, nullptr);
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(dialog.shown[0].folder, c.preselected);
        EXPECT_EQ(dialog.shown[0].folders, (std::vector<std::string>{"", "News", "Empty"}));
        std::string names;
        tree.for_each([&](platform::tree_node& node) {
            names += (names.empty() ? "" : " ") +
                     (node.parent() ? node.parent()->text() + "/" : "") + node.text();
        });
        EXPECT_EQ(names, c.outline_of_new);
        const feed_t& record = *record_of(*added);
        EXPECT_EQ(record.xmlUrl.value(), "http://new.example/rss");
        EXPECT_EQ(record.state.value(), "active");
        EXPECT_EQ(record.dateModified.value(), "01.01.1950 00:00:00");
        EXPECT_EQ(record.interval.value(), "0");
        EXPECT_EQ(tree.selected(), added);
        EXPECT_FALSE(list.modified()); // saved at once
        EXPECT_EQ(saved_outline(), outline());
        if (added->parent()) {
            EXPECT_TRUE(added->parent()->expanded());
        }
        // The dialog's fields are emptied for the next feed.
        EXPECT_TRUE(commands.form().title.empty());
        EXPECT_TRUE(commands.form().address.empty());
    }
}

TEST_F(ManageTest, ANewFolderHasNoFeedFields) {
    dialog.answers = {type("Folder &amp; more")};
    feed_list_commands commands(parts());
    platform::tree_node* added = commands.new_folder();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(is_folder_node(*added));
    const feed_t& record = *record_of(*added);
    EXPECT_FALSE(record.state.is_set());
    EXPECT_FALSE(record.count.is_set());
    EXPECT_EQ(record.title.value(), "Folder &amp;amp; more"); // typed text is escaped
    EXPECT_EQ(added->text(), "Folder &amp; more");
    EXPECT_EQ(added->image(), tree_image::folder_closed);
}

TEST_F(ManageTest, NewFolderDisablesTheAddressOnlyWhileTheDialogIsShown) {
    dialog.answers = {[](feed_form& form) {
        form.title = "Folder";
        form.address = "http://typed.anyway/";
        return true;
    }};
    feed_list_commands commands(parts());
    commands.form().address = "http://left.over/";
    platform::tree_node* added = commands.new_folder();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(dialog.shown[0].caption, ansi("Новый каталог"));
    EXPECT_FALSE(dialog.shown[0].address_enabled);
    EXPECT_TRUE(dialog.shown[0].address.empty());
    EXPECT_TRUE(is_folder_node(*added));
    EXPECT_TRUE(commands.form().address_enabled);
}

TEST_F(ManageTest, NewFeedTakesAnAddressFromTheClipboardOnly) {
    const struct {
        const char* clipboard;
        const char* address;
    } cases[] = {
        {"http://clip.example/feed", "http://clip.example/feed"},
        {"https://clip.example/feed\r\n", "https://clip.example/feed"},
        {"just some words", ""},
        {"http://a.example/\nhttp://b.example/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        desktop.clipboard = c.clipboard;
        dialog.shown.clear();
        feed_list_commands commands(parts());
        commands.new_feed(); // cancelled
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(dialog.shown[0].address, c.address);
        EXPECT_EQ(dialog.shown[0].caption, ansi("Новый канал"));
    }
}

TEST_F(ManageTest, ADuplicateAddressAsksAndCancelSelectsTheFeedAndAddsNothing) {
    tree.select(find("Gamma"));
    dialog.answers = {type("Again", "http://a.example/rss")};
    desktop.message_answers = {platform::message_result::cancel};
    feed_list_commands commands(parts());
    const std::string before = test_support::read_bytes(path);
    EXPECT_EQ(commands.new_feed(), nullptr);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, ansi("Канал: Alpha\nс таким адресом уже есть в списке. "
                                             "\nДобавить канал?"));
    EXPECT_EQ(desktop.messages[0].caption, ansi("Подтверждение"));
    EXPECT_EQ(tree.selected(), find("Alpha"));
    EXPECT_EQ(tree.size(), 5u);
    EXPECT_EQ(test_support::read_bytes(path), before);

    dialog.answers = {type("Again", "http://a.example/rss")};
    desktop.message_answers = {platform::message_result::ok};
    ASSERT_NE(commands.new_feed(), nullptr);
    EXPECT_EQ(tree.size(), 6u);
}

TEST_F(ManageTest, AnUnreadableScheduleNumberAddsAndSavesNothing) {
    dialog.answers = {[](feed_form& form) {
        form.title = "Scheduled";
        form.address = "http://s.example/";
        form.auto_update = true;
        form.hours = "two";
        return true;
    }};
    feed_list_commands commands(parts());
    const std::string before = test_support::read_bytes(path);
    EXPECT_EQ(commands.new_feed(), nullptr);
    EXPECT_EQ(tree.size(), 5u);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find("two"), std::string::npos);
    EXPECT_EQ(test_support::read_bytes(path), before);
}

TEST_F(ManageTest, ADroppedAddressOpensTheDialogWithItWithoutTheClipboard) {
    desktop.clipboard = "http://clipboard.example/";
    dialog.answers = {[](feed_form& form) { return !form.address.empty(); }};
    feed_list_commands commands(parts());
    platform::tree_node* added = commands.add_feed_from_address(" http://dropped.example/rss\n");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(record_of(*added)->xmlUrl.value(), "http://dropped.example/rss");
    // The title came from the site name, as the dialog fills it while the address is typed.
    EXPECT_TRUE(commands.form().address.empty());
}

TEST_F(ManageTest, PropertiesShowTheRecordAndWriteItBack) {
    platform::tree_node* alpha = find("Alpha");
    feed_t& record = *record_of(*alpha);
    record.interval = std::string("1,27083333333333");
    record.user = std::string("reader");
    record.password = std::string("secret");
    record.dateModified = std::string("02.03.2024 10:00:00");
    record.count = std::string("12");
    tree.select(alpha);
    dialog.answers = {[](feed_form& form) {
        form.title = "Alpha & Co";
        form.address = "http://a.example/atom";
        form.description = "About";
        form.hours = "12";
        form.user.clear();
        return true;
    }};
    feed_list_commands commands(parts());
    ASSERT_TRUE(commands.show_properties());
    const feed_form& shown = dialog.shown.at(0);
    EXPECT_EQ(shown.caption, ansi("Свойства канала"));
    EXPECT_EQ(shown.title, "Alpha");
    EXPECT_EQ(shown.address, "http://a.example/rss");
    EXPECT_EQ(shown.folder, "News");
    EXPECT_TRUE(shown.auto_update);
    EXPECT_EQ(shown.days, "1");
    EXPECT_EQ(shown.hours, "6");
    EXPECT_EQ(shown.minutes, "30");
    EXPECT_EQ(shown.last_update, "02.03.2024 10:00:00");
    EXPECT_EQ(shown.user, "reader");
    EXPECT_EQ(shown.password, "secret");

    EXPECT_EQ(record.title.value(), "Alpha &amp; Co");
    EXPECT_EQ(record.xmlUrl.value(), "http://a.example/atom");
    EXPECT_EQ(record.description.value(), "About");
    EXPECT_EQ(record.interval.value(), "1,52083333333333"); // 1 day 12 hours 30 minutes
    EXPECT_TRUE(record.user.is_set());                      // cleared, so stored empty
    EXPECT_EQ(record.user.value(), "");
    EXPECT_EQ(alpha->text(), "Alpha & Co [12]");
    EXPECT_TRUE(list.modified());
    EXPECT_TRUE(commands.form().title.empty());
}

TEST_F(ManageTest, AFeedsOwnRetentionRuleIsShownAndWrittenBack) {
    platform::tree_node* alpha = find("Alpha");
    feed_t& record = *record_of(*alpha);
    record.keep = std::string("days:30");
    tree.select(alpha);
    const struct {
        items::retention_fields typed;
        const char* stored; // null: unset, as the settings say
    } cases[] = {
        {{items::retention_choice::items, "200"}, "items:200"},
        {{items::retention_choice::days, "x"}, "items:200"}, // no number: left as it was
        {{items::retention_choice::as_settings, ""}, nullptr},
    };
    std::vector<items::retention_fields> shown;
    for (const auto& c : cases) {
        dialog.answers = {[&](feed_form& form) {
            shown.push_back(form.keep);
            form.keep = c.typed;
            return true;
        }};
        feed_list_commands commands(parts());
        ASSERT_TRUE(commands.show_properties());
        EXPECT_EQ(record.keep.is_set(), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(record.keep.value(), c.stored);
        }
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].choice, items::retention_choice::days);
    EXPECT_EQ(shown[0].number, "30");
    EXPECT_EQ(shown[1].choice, items::retention_choice::items);
}

TEST_F(ManageTest, ANewFeedIsNamedByTheUserOnlyWhenTheyTypedTheName) {
    const struct {
        const char* name;
        const char* title;
        bool typed;
        bool from_address;
    } cases[] = {
        {"no title", "", false, true},
        {"the site's name filled in", "new", false, true},
        {"the first key of the address filled in", "h", false, true},
        {"a found link's title", "Comments", false, true},
        {"typed", "My news", true, false},
        {"typed, even as the site's name", "new", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dialog.answers = {[&](feed_form& form) {
            form.title = c.title;
            form.title_typed = c.typed;
            form.address = "https://www.new.example/rss";
            return true;
        }};
        feed_list_commands commands(parts());
        platform::tree_node* added = commands.new_feed();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(record_of(*added)->title_from_address, c.from_address);
    }
}

TEST_F(ManageTest, ANewFeedWithoutAnAddressIsRefused) {
    const size_t before = tree.size();
    for (const char* address : {"", "  \t"}) {
        SCOPED_TRACE(address);
        dialog.answers = {type("Nameless", address)};
        feed_list_commands commands(parts());
        EXPECT_EQ(commands.new_feed(), nullptr);
        EXPECT_EQ(tree.size(), before);
    }
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[0].text, ansi("Введите адрес канала."));
}

TEST_F(ManageTest, AFoldersPropertiesOfferItsNameAndSchedule) {
    record_of(*find("News"))->interval = std::string("0,25");
    tree.select(find("News"));
    dialog.answers = {[](feed_form& form) {
        form.title = "Headlines";
        form.address = "http://typed.example/"; // not shown for a folder
        form.user = "reader";
        return true;
    }};
    feed_list_commands commands(parts());
    ASSERT_TRUE(commands.show_properties());
    const feed_form& shown = dialog.shown.at(0);
    EXPECT_EQ(shown.caption, ansi("Свойства каталога"));
    EXPECT_TRUE(shown.folder_only);
    EXPECT_EQ(shown.title, "News");
    EXPECT_TRUE(shown.auto_update);
    EXPECT_EQ(shown.hours, "6");
    EXPECT_EQ(find("Headlines"), tree.top(0));
    EXPECT_EQ(record_of(*find("Alpha"))->interval.value(), "0,25");
    EXPECT_FALSE(record_of(*find("Headlines"))->xmlUrl.has_content());
    EXPECT_FALSE(record_of(*find("Headlines"))->user.is_set());
    EXPECT_TRUE(list.modified());
    // A feed's properties that follow show every field again.
    tree.select(find("Alpha"));
    dialog.answers = {[](feed_form&) { return false; }};
    EXPECT_FALSE(commands.show_properties());
    EXPECT_FALSE(dialog.shown.at(1).folder_only);
    EXPECT_EQ(dialog.shown.at(1).caption, ansi("Свойства канала"));
}

TEST_F(ManageTest, ANewFeedNeverTakesTheLoginOrScheduleOfTheFeedShownBefore) {
    const std::function<platform::tree_node*(feed_list_commands&)> routes[] = {
        [](feed_list_commands& c) { return c.new_feed(); },
        [](feed_list_commands& c) { return c.new_feed_with("Found", "http://found.example/"); },
        [](feed_list_commands& c) { return c.add_feed_from_address("http://dropped.example/"); },
        [](feed_list_commands& c) { return c.new_folder(); },
    };
    for (size_t route = 0; route < std::size(routes); ++route) {
        SCOPED_TRACE(route);
        SetUp();
        feed_t& alpha = *record_of(*find("Alpha"));
        alpha.user = std::string("reader");
        alpha.password = std::string("secret");
        alpha.interval = std::string("1,27083333333333");
        alpha.dateModified = std::string("02.03.2024 10:00:00");
        tree.select(find("Alpha"));
        dialog.shown.clear();
        dialog.answers = {[](feed_form&) { return false; },
                          [](feed_form& form) {
                              form.title = "Added";
                              if (form.address_enabled && form.address.empty())
                                  form.address = "http://typed.example/";
                              return true;
                          }};
        feed_list_commands commands(parts());
        commands.show_properties(); // seen, then cancelled
        tree.select(nullptr);
        platform::tree_node* added = routes[route](commands);
        ASSERT_NE(added, nullptr);
        ASSERT_EQ(dialog.shown.size(), 2u);
        const feed_form& offered = dialog.shown[1];
        EXPECT_EQ(offered.user, "");
        EXPECT_EQ(offered.password, "");
        EXPECT_FALSE(offered.auto_update);
        EXPECT_EQ(offered.days + offered.hours + offered.minutes, "000");
        EXPECT_EQ(offered.last_update, ansi("неизвестно"));
        const feed_t& stored = *record_of(*added);
        EXPECT_FALSE(stored.user.is_set());
        EXPECT_FALSE(stored.password.is_set());
        EXPECT_NE(stored.interval.value(), alpha.interval.value());
    }
}

TEST(FeedAddress, WebAndFeedAddressesAndBareHostsAreTakenAnythingElseIsRefused) {
    const struct {
        const char* typed;
        const char* kept; // nullptr: refused
    } cases[] = {
        {"http://example.com/rss", "http://example.com/rss"},
        {"  HTTPS://example.com/a b \n", "HTTPS://example.com/a b"},
        {"feed://example.com/rss", "http://example.com/rss"},
        {"feed:https://example.com/rss", "https://example.com/rss"},
        {"example.com/rss?x=1", "https://example.com/rss?x=1"},
        {"localhost:8080/feed", "https://localhost:8080/feed"},
        {"http://127.0.0.1:1/feed.xml", "http://127.0.0.1:1/feed.xml"},
        {"", ""},
        {"heise developer", nullptr},
        {"heise", nullptr},
        {"ftp://example.com/rss", nullptr},
        {"javascript:alert(1)", nullptr},
        {"http://", nullptr},
        {"http:///rss", nullptr},
        {"http://exa mple.com/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string problem;
        const auto kept = feed_address_of(c.typed, &problem);
        if (c.kept) {
            ASSERT_TRUE(kept);
            EXPECT_EQ(*kept, c.kept);
        } else {
            EXPECT_FALSE(kept);
            EXPECT_FALSE(problem.empty());
        }
    }
}

TEST_F(ManageTest, ANewFeedOrPropertiesWithTextThatIsNoAddressChangeNothing) {
    dialog.answers = {type("Heise", "heise developer")};
    feed_list_commands commands(parts());
    EXPECT_EQ(commands.new_feed(), nullptr);
    EXPECT_EQ(tree.size(), 5u);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(desktop.messages[0].text.find("heise developer"), std::string::npos);

    tree.select(find("Alpha"));
    dialog.answers = {type("Alpha", "not an address")};
    EXPECT_FALSE(commands.show_properties());
    EXPECT_EQ(record_of(*find("Alpha"))->xmlUrl.value(), "http://a.example/rss");
    EXPECT_EQ(desktop.messages.size(), 2u);
}

TEST_F(ManageTest, AFolderScheduleReachesEveryFeedBelowIt) {
    tree.select(find("News"));
    dialog.answers = {[](feed_form& form) {
        form.auto_update = true;
        form.days = "0";
        form.hours = "6";
        form.minutes = "0";
        return true;
    }};
    feed_list_commands commands(parts());
    ASSERT_TRUE(commands.show_properties());
    EXPECT_EQ(record_of(*find("Alpha"))->interval.value(), "0,25");
    EXPECT_EQ(record_of(*find("Beta"))->interval.value(), "0,25");
    EXPECT_FALSE(record_of(*find("Gamma"))->interval.is_set());
}

TEST_F(ManageTest, TheFolderFieldOfThePropertiesMovesTheFeed) {
    const struct {
        const char* feed;
        const char* folder;
        const char* outline;
    } cases[] = {
        {"Alpha", "Empty", "0:News 1:News/Beta 2:Empty 3:Empty/Alpha 4:Gamma "},
        {"Gamma", "News", "0:News 1:News/Alpha 2:News/Beta 3:News/Gamma 4:Empty "},
        {"Alpha", "", "0:News 1:News/Beta 2:Empty 3:Gamma 4:Alpha "},
        {"Alpha", "Nowhere", "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Gamma "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feed) + " -> " + c.folder);
        SetUp();
        tree.select(find(c.feed));
        const std::string folder = c.folder;
        dialog.answers = {[&](feed_form& form) {
            form.folder = folder;
            return true;
        }};
        feed_list_commands commands(parts());
        commands.show_properties();
        EXPECT_EQ(outline(), c.outline);
    }
}

TEST_F(ManageTest, DeletingAsksFirstAndRemovesTheFeedWithItsFiles) {
    platform::tree_node* gamma = find("Gamma");
    feed_list_commands commands(parts());
    const feed_paths paths = parts().paths;
    const std::string document = paths.document_path(*record_of(*gamma));
    const std::string page = paths.page_path(*record_of(*gamma));
    test_support::write_bytes(document, "<rss/>");
    test_support::write_bytes(page, "<html/>");
    tree.select(gamma);

    desktop.message_answers = {platform::message_result::cancel};
    EXPECT_FALSE(commands.delete_selected());
    ASSERT_EQ(desktop.messages.size(), 1u);
    // Feeds may share a name; the address tells which one goes.
    EXPECT_EQ(desktop.messages[0].text, ansi("Удалить ссылку: \"Gamma\" (http://g.example/rss)?"));
    EXPECT_EQ(tree.size(), 5u);
    EXPECT_FALSE(list.modified());

    EXPECT_TRUE(commands.delete_selected());
    EXPECT_EQ(find("Gamma"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(document));
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_TRUE(commands.save());
    EXPECT_EQ(saved_outline(), "0:News 1:News/Alpha 2:News/Beta 3:Empty ");
    EXPECT_EQ(statuses.back(), "1:" + ansi("Список каналов сохранен."));
}

TEST_F(ManageTest, DeletingSeveralAsksOnceNamingThemAndTakesThemAll) {
    feed_list_commands commands(parts());
    const feed_paths paths = parts().paths;
    const std::string document = paths.document_path(*record_of(*find("Gamma")));
    test_support::write_bytes(document, "<rss/>");
    // Alpha goes with its folder: it is counted once, with the folder.
    tree.select(find("Gamma"));
    tree.add_to_selection(*find("News"));
    tree.add_to_selection(*find("Alpha"));

    desktop.message_answers = {platform::message_result::cancel};
    EXPECT_FALSE(commands.delete_selected());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              ansi("Удалить 2 ссылки?\n\n\"Gamma\" (http://g.example/rss)\n\"News\""));
    EXPECT_EQ(tree.size(), 5u);

    // One of them still downloading: none goes.
    set_feed_state(*find("Beta"), feed_state::downloading);
    EXPECT_FALSE(commands.delete_selected());
    EXPECT_EQ(tree.size(), 5u);
    EXPECT_FALSE(list.modified());
    set_feed_state(*find("Beta"), feed_state::idle);

    desktop.messages.clear();
    EXPECT_TRUE(commands.delete_selected());
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(outline(), "0:Empty ");
    EXPECT_FALSE(std::filesystem::exists(document));
    EXPECT_TRUE(list.modified());
    // What is left next to them is selected, as after deleting one.
    EXPECT_EQ(tree.selected(), find("Empty"));
    EXPECT_EQ(tree.selection().size(), 1u);
}

TEST_F(ManageTest, AFeedAddedOrReaddressedToAnotherFeedsFileNameGetsFilesOfItsOwn) {
    const feed_paths paths = parts().paths;
    const feed_t& gamma = *record_of(*find("Gamma"));
    const std::string gamma_document = paths.document_path(gamma);
    const std::string gamma_page = paths.page_path(gamma);
    EXPECT_EQ(gamma_document, paths.document_path("http://g.example/rss"));

    tree.select(find("Gamma"));
    dialog.answers = {[](feed_form& form) {
        form.title = "Twin";
        form.address = "http://g.example;rss"; // the same name as Gamma's address gives
        return true;
    }};
    feed_list_commands commands(parts());
    platform::tree_node* twin = commands.new_feed();
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(paths.document_path(*record_of(*twin)), gamma_document);
    EXPECT_NE(paths.page_path(*record_of(*twin)), gamma_page);
    EXPECT_NE(test_support::read_bytes(path).find("fileSuffix"), std::string::npos)
        << "kept for the next run";

    tree.select(find("Alpha"));
    dialog.answers = {[](feed_form& form) {
        form.address = "http://g.example&rss";
        return true;
    }};
    ASSERT_TRUE(commands.show_properties());
    const feed_t& alpha = *record_of(*find("Alpha"));
    EXPECT_EQ(alpha.xmlUrl.value(), "http://g.example&amp;rss");
    EXPECT_NE(paths.document_path(alpha), gamma_document);
    EXPECT_NE(paths.document_path(alpha), paths.document_path(*record_of(*twin)));
    EXPECT_EQ(paths.document_path(gamma), gamma_document) << "the feed already there keeps its";

    for (const std::string& file : {gamma_document, gamma_page})
        test_support::write_bytes(file, "Gamma");
    for (const feed_t* other : {static_cast<const feed_t*>(record_of(*twin)), &alpha}) {
        test_support::write_bytes(paths.document_path(*other), "other");
        test_support::write_bytes(paths.page_path(*other), "other");
    }
    desktop.message_answers = {platform::message_result::ok, platform::message_result::ok};
    tree.select(twin);
    ASSERT_TRUE(commands.delete_selected());
    tree.select(find("Alpha"));
    ASSERT_TRUE(commands.delete_selected());
    EXPECT_EQ(test_support::read_bytes(gamma_document), "Gamma");
    EXPECT_EQ(test_support::read_bytes(gamma_page), "Gamma");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("rss")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ManageTest, DeletingAFolderTakesItsFeedsAndLeavesNoneQueuedOrDownloading) {
    feed_list_commands commands(parts());
    tree.select(find("News"));
    EXPECT_TRUE(commands.delete_selected());
    EXPECT_EQ(outline(), "0:Empty 1:Gamma ");

    // A feed being downloaded is still in a worker's hands: it stays.
    set_feed_state(*find("Gamma"), feed_state::downloading);
    tree.select(find("Gamma"));
    EXPECT_FALSE(commands.delete_selected());
    EXPECT_NE(find("Gamma"), nullptr);
}

TEST_F(ManageTest, AFailedSaveKeepsTheModifiedFlagAndSaysSo) {
    feed_list_commands commands(parts());
    list.set_modified();
    list.set_file_name(dir.file("missing/feeds.opml"));
    EXPECT_FALSE(commands.save());
    EXPECT_TRUE(list.modified());
    EXPECT_EQ(statuses.back(), "1:" + ansi("Ошибка."));
}

TEST_F(ManageTest, SortPutsEveryLevelInOrderWithoutMarkingTheList) {
    feed_list_commands commands(parts());
    find("Alpha")->set_text("zeta");
    commands.sort();
    EXPECT_EQ(outline(), "0:Empty 1:Gamma 2:News 3:News/Beta 4:News/zeta ");
    EXPECT_FALSE(list.modified());
}

TEST_F(ManageTest, ChangeStatePausesAndResumesTheSelectedFeed) {
    feed_list_commands commands(parts());
    platform::tree_node* gamma = find("Gamma");
    tree.select(gamma);
    commands.change_state();
    EXPECT_EQ(record_of(*gamma)->state.value(), "paused");
    EXPECT_EQ(gamma->image(), tree_image::paused);
    commands.change_state();
    EXPECT_EQ(record_of(*gamma)->state.value(), "active");
    EXPECT_EQ(gamma->image(), tree_image::feed);
    EXPECT_TRUE(list.modified());
}

TEST_F(ManageTest, ExportWritesBothFormsAndKeepsTheOwnFileAndFlag) {
    feed_list_commands commands(parts());
    platform::tree_node* gamma = find("Gamma");
    record_of(*gamma)->title = ansi("Гамма");
    gamma->set_text(ansi("Гамма"));
    list.set_modified();
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        const std::string exported = dir.file(utf8 ? "out-utf8.opml" : "out.opml");
        desktop.dialog_answers = {exported};
        ASSERT_TRUE(commands.export_feed_list(utf8));
        EXPECT_EQ(list.file_name(), path);
        EXPECT_TRUE(list.modified());
        const std::string bytes = test_support::read_bytes(exported);
        EXPECT_NE(bytes.find(utf8 ? "encoding=\"utf-8\"" : "encoding=\"windows-1251\""),
                  std::string::npos);
        EXPECT_NE(bytes.find(utf8 ? "\xD0\x93\xD0\xB0" : ansi("Гамма")), std::string::npos);

        // Opened again, the export shows the same tree; the modified list is saved first.
        desktop.dialog_answers = {exported};
        const std::string before = outline();
        ASSERT_TRUE(commands.open_feed_list());
        EXPECT_EQ(outline(), before);
        EXPECT_EQ(list.file_name(), exported);
        EXPECT_EQ(tree.selected(), tree.first());
        list.set_file_name(path);
        list.set_modified();
    }
    EXPECT_NE(test_support::read_bytes(path).find(ansi("Гамма")), std::string::npos);
}

TEST_F(ManageTest, AnExportThatCannotBeWrittenSaysSoAndChangesNothing) {
    feed_list_commands commands(parts());
    desktop.dialog_answers = {dir.file("missing/out.opml")};
    EXPECT_FALSE(commands.export_feed_list(false));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].caption, ansi("Ошибка"));
    EXPECT_EQ(list.file_name(), path);
    EXPECT_FALSE(desktop.busy);
}

TEST_F(ManageTest, OpeningAFileThatCannotBeReadShowsAnEmptyTreeAndKeepsTheOldFile) {
    feed_list_commands commands(parts());
    const std::string before = test_support::read_bytes(path);
    desktop.dialog_answers = {dir.file("absent.opml")};
    ASSERT_TRUE(commands.open_feed_list());
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(test_support::read_bytes(path), before);
}

} // namespace

namespace {

// Another reader's list, as it writes it: UTF-8, OPML 2.0, attributes of its own.
const std::string other_readers_list =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>Peer"
    "</title></head><body><outline text=\"Новости\" title=\"Новости\">"
    "<outline type=\"rss\" text=\"Один\" title=\"Один\" xmlUrl=\"http://127.0.0.1:1/one\" "
    "htmlUrl=\"http://127.0.0.1:1/\" language=\"ru\"/></outline>"
    "<outline type=\"rss\" text=\"Two\" xmlUrl=\"http://127.0.0.1:1/two\" "
    "htmlUrl=\"http://127.0.0.1:1/two.html\"/></body></opml>\n";

TEST_F(ManageTest, OpeningAnotherReadersListAsksAndWritesItOnlyAfterAChangeInItsOwnForm) {
    const std::string other = dir.file("peer.opml");
    test_support::write_bytes(other, other_readers_list);
    std::vector<std::string> chosen;
    feed_list_parts opening = parts();
    opening.list_chosen = [&chosen](const std::string& path) {
        chosen.push_back(path);
        return true;
    };
    feed_list_commands commands(opening);
    list_autosave saver(list);
    const std::string before = outline();

    // Answered "no": the list on display stays.
    desktop.dialog_answers = {other};
    desktop.message_answers = {platform::message_result::no};
    EXPECT_FALSE(commands.open_feed_list());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].buttons, platform::message_buttons::yes_no);
    EXPECT_NE(desktop.messages[0].text.find(ansi("«peer.opml»")), std::string::npos);
    EXPECT_EQ(outline(), before);
    EXPECT_EQ(list.file_name(), path);
    EXPECT_TRUE(chosen.empty());

    desktop.dialog_answers = {other};
    ASSERT_TRUE(commands.open_feed_list());
    EXPECT_EQ(list.file_name(), other);
    EXPECT_EQ(chosen, std::vector<std::string>{other});
    // Opened and looked at, not changed: the file stays the other reader's bytes.
    tree.select(tree.first()->child(0));
    ASSERT_TRUE(saver.tick());
    ASSERT_TRUE(saver.save_now());
    EXPECT_EQ(test_support::read_bytes(other), other_readers_list);

    // A change writes it, in its encoding and version, with the other reader's attributes.
    platform::tree_node& two = *tree.node_at(2);
    record_of(two)->title = "Second";
    two.set_text("Second");
    list.set_modified();
    ASSERT_TRUE(saver.save_now());
    const std::string saved = test_support::read_bytes(other);
    EXPECT_TRUE(saved.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<opml "
                                  "version=\"2.0\">"))
        << saved;
    for (const char* kept :
         {"title=\"Second\"", "htmlUrl=\"http://127.0.0.1:1/two.html\"",
          "title=\"Один\" text=\"Один\" xmlUrl=\"http://127.0.0.1:1/one\" count=\"0\" ",
          "htmlUrl=\"http://127.0.0.1:1/\" language=\"ru\" type=\"rss\""})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
}

} // namespace

namespace {

TEST_F(ManageTest, NodesListingOtherFeedsItemsHoldNoFeedsAndTheStarredOneStaysOnTop) {
    auto starred = std::make_unique<feed_t>();
    starred->starred_view = true;
    starred->title = "Starred";
    tree.insert(nullptr, 0, "Starred", std::move(starred));
    auto search = std::make_unique<feed_t>();
    search->title = "Search";
    search->orvikSearch = "weather";
    tree.add(nullptr, "Search", std::move(search));

    // Neither is offered as a folder for a new feed, nor takes one when selected.
    for (const char* selected : {"Starred", "Search"}) {
        SCOPED_TRACE(selected);
        tree.select(find(selected));
        dialog.shown.clear();
        dialog.answers = {type("New", "http://new.example/rss")};
        feed_list_commands commands(parts());
        platform::tree_node* added = commands.new_feed();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(dialog.shown[0].folders, (std::vector<std::string>{"", "News", "Empty"}));
        EXPECT_EQ(dialog.shown[0].folder, "");
        EXPECT_EQ(added->parent(), nullptr);
        // Nor have the feed dialog's properties.
        tree.select(find(selected));
        dialog.shown.clear();
        EXPECT_FALSE(commands.show_properties());
        EXPECT_TRUE(dialog.shown.empty());
        tree.remove(*added);
    }
    // Dropped onto, they take the node beside them; the starred node does not move, nor
    // does anything go before it.
    EXPECT_TRUE(move_node(find("Search"), find("Gamma")));
    EXPECT_EQ(find("Gamma")->index(), find("Search")->index() + 1);
    EXPECT_EQ(find("Gamma")->parent(), nullptr);
    EXPECT_FALSE(move_node(find("Starred"), find("Alpha")));
    EXPECT_FALSE(move_node(find("Gamma"), find("Starred")));
    EXPECT_EQ(tree.top(0), find("Starred"));
    // The list file keeps the search and not the starred node.
    list.set_modified();
    ASSERT_TRUE(list.save());
    EXPECT_EQ(saved_outline(), "0:News 1:News/Alpha 2:News/Beta 3:Empty 4:Search 5:Gamma ");
}

} // namespace
