#include "core/files.h"
#include "test_support.h"
#include "xml/node.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using test_support::read_bytes;
using test_support::temp_dir;
using test_support::write_bytes;

namespace {

TEST(TextFiles, SaveWritesCrLfAndLoadReadsItBack) {
    temp_dir dir;
    orvik::xml::node document;
    document.parse("<a><b x=\"1\">t</b></a>");
    ASSERT_TRUE(orvik::save_document(document, dir.file("doc.xml")));
    // An element that holds just text stays on one line, since indenting inside it would add
    // spaces to its content.
    EXPECT_EQ(read_bytes(dir.file("doc.xml")), "<a>\r\n    <b x=\"1\">t</b>\r\n</a>\r\n");
    orvik::xml::node loaded;
    EXPECT_TRUE(loaded.load(dir.file("doc.xml")));
    EXPECT_EQ(loaded.to_string(), document.to_string());
}

TEST(TextFiles, AFailedSaveLeavesTheOldFileWhole) {
    temp_dir dir;
    const auto path = dir.file("doc.xml");
    write_bytes(path, "old");
    ::chmod(dir.path().c_str(), 0500); // no temporary file can be created beside it
    // The result is stored, not asserted at once, so that the directory's mode is restored before
    // any check can fail.
    const bool saved = orvik::save_document(orvik::xml::node("new"), path);
    ::chmod(dir.path().c_str(), 0700);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(saved);
    }
    // A parent directory that doesn't exist stops root as well, so this holds for every user.
    EXPECT_FALSE(orvik::save_document(orvik::xml::node("x"), dir.file("no/such/dir.xml")));
    // For root the first save goes through and the file rightly holds the new content.
    if (!saved) {
        EXPECT_EQ(read_bytes(path), "old");
    }
}

TEST(TextFiles, SaveKeepsPermissionsAndFollowsSymbolicLinks) {
    temp_dir dir;
    const auto real = dir.file("real.xml"), link = dir.file("link.xml");
    write_bytes(real, "old");
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, link);
    // A rename onto the link's own path would put a regular file in place of the link, so the
    // target has to be resolved first.
    ASSERT_TRUE(orvik::save_document(orvik::xml::node("new"), link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(real), "<new />\r\n");
    struct stat info {};
    ::stat(real.c_str(), &info);
    // The temporary is a new file with a mode of its own; the old file's mode must be carried over
    // or a private file could become readable to others. The mask removes the file type bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A batch writes its files aside and puts them in place only after one flush: until then
// the old file stays whole, and what is not put in place leaves nothing behind.
TEST(TextFiles, AFileWrittenAsideReplacesItsTargetOnlyWhenPutInPlace) {
    temp_dir dir;
    const auto real = dir.file("real.xml"), link = dir.file("link.xml");
    write_bytes(real, "old");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);
    const orvik::written_aside kept = orvik::write_aside(link, "new");
    // An empty temporary path is how write_aside reports failure.
    ASSERT_FALSE(kept.temporary.empty());
    EXPECT_EQ(read_bytes(real), "old");
    EXPECT_EQ(read_bytes(kept.temporary), "new");
    const orvik::written_aside dropped = orvik::write_aside(dir.file("other.xml"), "other");
    // Gives up a file written aside: its temporary goes and other.xml is never created, which the
    // count of entries below confirms.
    orvik::discard(dropped);

    ASSERT_TRUE(orvik::put_in_place(kept));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(real), "new");
    struct stat info {};
    ::stat(real.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the link and its file are left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);

    errno = 0;
    EXPECT_TRUE(orvik::write_aside(dir.file("no/such/dir.xml"), "x").temporary.empty());
    EXPECT_EQ(errno, ENOENT);
    // A temporary whose target can no longer be reached is removed, and says why.
    const orvik::written_aside stranded = orvik::write_aside(dir.file("sub.xml"), "x");
    // The target was free when the temporary was written and becomes a directory afterwards, so
    // the rename fails. put_in_place then removes the temporary itself and the caller has nothing
    // to discard.
    std::filesystem::create_directory(dir.file("sub.xml"));
    std::filesystem::create_directory(dir.file("sub.xml/inside"));
    EXPECT_FALSE(orvik::put_in_place(stranded));
    EXPECT_FALSE(std::filesystem::exists(stranded.temporary));
}

TEST(TextFiles, TemporariesOfAKilledSaveAreRemovedOnceSettled) {
    temp_dir dir;
    namespace fs = std::filesystem;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct temporary_case {
        const char* name;
        bool old_enough;
        bool removed;
    };
    // A temporary counts when its name is the given file's name, .tmp- and exactly six characters.
    // The endings short and toolong1 have five and eight, and the one of other.opml belongs to
    // another file, so all three stay despite their age.
    const temporary_case cases[] = {
        {"feeds.opml.tmp-a1B2c3", true, true},
        {"feeds.opml.tmp-x9Y8z7", false, false}, // perhaps another instance saving now
        {"feeds.opml.tmp-short", true, false},
        {"feeds.opml.tmp-toolong1", true, false},
        {"other.opml.tmp-a1B2c3", true, false},
        {"feeds.opml", true, false},
        {"feeds.opml.damaged", true, false},
    };
    for (const auto& c : cases) {
        // The time is set after the write, because writing would make the file new again.
        write_bytes(dir.file(c.name), "x");
        if (c.old_enough)
            fs::last_write_time(dir.file(c.name), old);
    }
    orvik::remove_stale_temporaries(dir.file("feeds.opml"));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir.file(c.name)), !c.removed) << c.name;
    // A directory that doesn't exist is passed over quietly; an exception here would fail the
    // test.
    orvik::remove_stale_temporaries(dir.file("missing-dir/feeds.opml"));
}

TEST(TextFiles, TemporariesLeftInADirectoryGoOnlyWhenTheirNameIsExactlyATemporarysAndOld) {
    temp_dir dir;
    namespace fs = std::filesystem;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    struct temporary_case {
        const char* name;
        bool old_enough;
        bool removed;
    };
    // Here the name before .tmp- may be anything but empty. The six characters must be letters or
    // digits and end the name, so five, seven, an underscore or a further .xml each keep the file.
    const temporary_case cases[] = {
        {"example.org_feed.xml.tmp-a1B2c3", true, true},
        {"example.org_feed.html.tmp-Zz09aQ", true, true},
        {"example.org_feed.xml.tmp-x9Y8z7", false, false}, // perhaps being written now
        {"example.org_feed.xml.tmp-a1B2c", true, false},
        {"example.org_feed.xml.tmp-a1B2c3d", true, false},
        {"example.org_feed.xml.tmp-a1B_c3", true, false},
        {"example.org_feed.xml.tmp-a1B2c3.xml", true, false},
        {".tmp-a1B2c3", true, false}, // no file it was written for
        {"example.org_feed.xml", true, false},
        {"example.org_feed.xml.damaged", true, false},
    };
    for (const auto& c : cases) {
        write_bytes(dir.file(c.name), "x");
        if (c.old_enough)
            fs::last_write_time(dir.file(c.name), old);
    }
    // Only regular files: a directory or a link by that name is the user's.
    fs::create_directory(dir.file("folder.tmp-a1B2c3"));
    // Made old so that nothing but its type can save the directory.
    fs::last_write_time(dir.file("folder.tmp-a1B2c3"), old);
    // The link points to an old regular file. A check that followed it would see something fit for
    // removal, so the link itself has to be examined.
    fs::create_symlink(dir.file("example.org_feed.xml"), dir.file("link.xml.tmp-a1B2c3"));

    orvik::remove_stale_temporaries_in(dir.path().string(), std::chrono::hours(1));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir.file("folder.tmp-a1B2c3")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.xml.tmp-a1B2c3")));
    orvik::remove_stale_temporaries_in(dir.file("missing-dir"), std::chrono::hours(1));
}

TEST(TextFiles, AFailedWriteSaysWhyAndSoDoesTheTestOfADirectory) {
    temp_dir dir;
    write_bytes(dir.file("a-file"), "not a directory");
    ::mkdir(dir.file("writable").c_str(), 0700);
    ::mkdir(dir.file("read-only").c_str(), 0700);

    errno = 0;
    // A file stands where the path needs a directory, which gives ENOTDIR; a directory that
    // doesn't exist gives ENOENT below.
    EXPECT_FALSE(orvik::replace_file(dir.file("a-file/doc.xml"), "text"));
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_FALSE(orvik::replace_file(dir.file("missing/doc.xml"), "text"));
    EXPECT_EQ(errno, ENOENT);
    // A directory where the file should be: the rename is what fails.
    ::mkdir(dir.file("writable/doc.xml").c_str(), 0700);
    errno = 0;
    EXPECT_FALSE(orvik::replace_file(dir.file("writable/doc.xml"), "text"));
    // The temporary is removed after the rename has failed, and that removal must not overwrite
    // the error the caller is to see.
    EXPECT_EQ(errno, EISDIR);
    // The one entry is the directory doc.xml itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("writable")),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary left";

    // The error is the return value here, with 0 when a file can be written, so errno needs no
    // reset.
    EXPECT_EQ(orvik::write_error_in(dir.file("writable")), 0);
    EXPECT_EQ(orvik::write_error_in(dir.file("a-file")), ENOTDIR);
    EXPECT_EQ(orvik::write_error_in(dir.file("missing")), ENOENT);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("writable")),
                            std::filesystem::directory_iterator()),
              1)
        << "the test leaves nothing";

    test_support::read_only_dir read_only(dir.file("read-only"));
    // Where the system lets the user write regardless of the mode, as for root, the refusal can't
    // be tested. This part stands last so that the checks above run everywhere.
    if (!read_only.works())
        GTEST_SKIP() << "writes cannot be refused here";
    errno = 0;
    EXPECT_FALSE(orvik::replace_file(dir.file("read-only/doc.xml"), "text"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(orvik::write_error_in(dir.file("read-only")), EACCES);
}

TEST(TextFiles, ADamagedFileIsCopiedOnceBesideItselfWithItsPermissions) {
    temp_dir dir;
    const auto path = dir.file("feeds.opml");
    write_bytes(path, "damaged one");
    ::chmod(path.c_str(), 0600);
    // The result is the path of the copy that holds these bytes, whether it was made now or found
    // from before. Repeated starts with the same damaged file therefore don't pile up copies.
    EXPECT_EQ(orvik::keep_damaged_copy(path), path + ".damaged");
    EXPECT_EQ(orvik::keep_damaged_copy(path), path + ".damaged") << "the same bytes: no new copy";
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-2"));
    write_bytes(path, "damaged two");
    // Different bytes get the next free number, and the first copy is left as it was.
    EXPECT_EQ(orvik::keep_damaged_copy(path), path + ".damaged-2");
    EXPECT_EQ(read_bytes(path + ".damaged"), "damaged one");
    EXPECT_EQ(read_bytes(path + ".damaged-2"), "damaged two");
    struct stat info {};
    ::stat((path + ".damaged-2").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Without a file to copy there is no path to return, so the result is empty.
    EXPECT_EQ(orvik::keep_damaged_copy(dir.file("missing.opml")), std::nullopt);
}

} // namespace

namespace {

using orvik::state_file_status;

TEST(StateFiles, OnlyRegularFilesWithinTheBoundAreRead) {
    struct {
        const char* what;
        std::function<void(const std::string&)> make;
        state_file_status status;
        std::string bytes;
    } cases[] = {
        {"regular", [](const std::string& p) { std::ofstream(p) << "abc"; },
         state_file_status::read, "abc"},
        {"link to a regular file",
         [](const std::string& p) {
             std::ofstream(p + ".target") << "abc";
             std::filesystem::create_symlink(p + ".target", p);
         },
         state_file_status::read, "abc"},
        {"missing", [](const std::string&) {}, state_file_status::missing, ""},
        {"at the bound", [](const std::string& p) { std::ofstream(p) << std::string(16, 'x'); },
         state_file_status::read, std::string(16, 'x')},
        {"over the bound", [](const std::string& p) { std::ofstream(p) << std::string(17, 'x'); },
         state_file_status::too_large, ""},
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
         state_file_status::not_regular, ""},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         state_file_status::not_regular, ""},
        {"link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         state_file_status::not_regular, ""},
        {"dangling link",
         [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
         state_file_status::broken_link, ""},
        {"link loop",
         [](const std::string& p) {
             std::filesystem::create_symlink(p + ".b", p);
             std::filesystem::create_symlink(p, p + ".b");
         },
         state_file_status::broken_link, ""},
    };
    for (const auto& each : cases) {
        test_support::temp_dir dir;
        const std::string path = dir.file("state");
        each.make(path);
        const orvik::state_file file = orvik::read_state_file(path, 16);
        EXPECT_EQ(file.status, each.status) << each.what;
        EXPECT_EQ(file.bytes, each.bytes) << each.what;
    }
}

TEST(StateFiles, AFifoIsNeverCopiedAsDamaged) {
    test_support::temp_dir dir;
    const std::string path = dir.file("state");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(orvik::keep_damaged_copy(path));
}

} // namespace
