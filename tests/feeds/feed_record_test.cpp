#include "core/secret_store.h"
#include "feeds/feed.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "feeds/group.h"
#include "feeds/interval.h"
#include "platform/tree_view.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using orvik::feed_t;
using orvik::group_t;

namespace {

// Gives each test its own key file, so a password protected by one record can be read by the next
// within that test.
struct secrets_fixture : ::testing::Test {
    test_support::temp_dir dir;
    orvik::secret_store secrets{dir.file("secret.key")};

    // Takes a tag without its angle brackets, the form from_start_tag() is given throughout.
    feed_t read(std::string_view start_tag) {
        return feed_t(orvik::xml::node::from_start_tag(start_tag), secrets);
    }
    std::string written(const feed_t& record) {
        // The element starts without attributes, so their order in the result is the order in
        // which write() sets them.
        orvik::xml::node element;
        record.write(element, secrets);
        return element.to_string();
    }
};

using feed_record = secrets_fixture;

} // namespace

TEST_F(feed_record, writes_set_fields_in_file_order_then_other_readers_attributes) {
    struct record_case {
        const char* outline;
        const char* written;
    };
    const record_case cases[] = {
        {"outline text=\"A\"", "<outline title=\"A\" text=\"A\" />\n"},
        {"outline title=\"T\" text=\"other\"", "<outline title=\"T\" text=\"T\" />\n"},
        {"outline title=\"T\" description=\"\"", "<outline title=\"T\" text=\"T\" />\n"},
        {"outline version=\"RSS\" title=\"T\" htmlUrl=\"http://h?a=1&amp;b\" category=\"/c\" "
         "fz:quickMode=\"false\" type=\"link\"",
         "<outline title=\"T\" text=\"T\" version=\"RSS\" htmlUrl=\"http://h?a=1&amp;b\" "
         "category=\"/c\" />\n"},
        {"outline type=\"rss\" ETag=\"&quot;e&quot;\" datePrevious=\"01.01.1950 00:00:00\" "
         "countUpdated=\"3\" group=\"G\" expanded=\"false\" user=\"u\" count=\"12\" "
         "dateModified=\"02.01.1950 00:00:00\" interval=\"0\" state=\"active\" "
         "description=\"D\" xmlUrl=\"http://x/?a=1&amp;b=2\" title=\"A &amp; B\"",
         "<outline title=\"A &amp; B\" text=\"A &amp; B\" xmlUrl=\"http://x/?a=1&amp;b=2\" "
         "description=\"D\" state=\"active\" interval=\"0\" count=\"12\" countUpdated=\"3\" "
         "dateModified=\"02.01.1950 00:00:00\" datePrevious=\"01.01.1950 00:00:00\" user=\"u\" "
         "expanded=\"false\" group=\"G\" ETag=\"&quot;e&quot;\" />\n"},
        // The interval is written in the locale form whatever form it was read in.
        {"outline title=\"I\" interval=\"0.5\"",
         "<outline title=\"I\" text=\"I\" interval=\"0,5\" />\n"},
        {"outline title=\"I\" interval=\"1.2708333333333333\"",
         "<outline title=\"I\" text=\"I\" interval=\"1,27083333333333\" />\n"},
        {"outline title=\"I\" interval=\"soon\"",
         "<outline title=\"I\" text=\"I\" interval=\"soon\" />\n"},
        {"outline", "<outline />\n"},
        // What the server said of the stored document and of being asked again.
        {"outline retryAfter=\"16.12.2026 10:00:00\" lastModified=\"Tue, 15 Dec 2026 "
         "06:00:00 GMT\" ETag=\"W/&quot;e\" xmlUrl=\"http://x\" title=\"T\"",
         "<outline title=\"T\" text=\"T\" xmlUrl=\"http://x\" ETag=\"W/&quot;e\" "
         "lastModified=\"Tue, 15 Dec 2026 06:00:00 GMT\" retryAfter=\"16.12.2026 10:00:00\" "
         "/>\n"},
        // How the server answered lately: failing, gone, moving, moved.
        {"outline movedOn=\"03.12.2026 10:00:00\" movedFrom=\"http://old\" "
         "movedFirst=\"02.12.2026 10:00:00\" movedSeen=\"2\" movedTo=\"http://x/?a=1&amp;b\" "
         "goneSince=\"01.12.2026 10:00:00\" lastNewItem=\"01.09.2026 10:00:00\" "
         "failedAt=\"04.12.2026 10:00:00\" failures=\"3\" lastSuccess=\"30.11.2026 10:00:00\" "
         "xmlUrl=\"http://x\" title=\"T\"",
         "<outline title=\"T\" text=\"T\" xmlUrl=\"http://x\" lastSuccess=\"30.11.2026 10:00:00\" "
         "failures=\"3\" failedAt=\"04.12.2026 10:00:00\" lastNewItem=\"01.09.2026 10:00:00\" "
         "goneSince=\"01.12.2026 10:00:00\" movedTo=\"http://x/?a=1&amp;b\" movedSeen=\"2\" "
         "movedFirst=\"02.12.2026 10:00:00\" movedFrom=\"http://old\" "
         "movedOn=\"03.12.2026 10:00:00\" />\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(read(c.outline)), c.written) << c.outline;
        // The background save writes a copy: it must hold every stored field.
        EXPECT_EQ(written(read(c.outline).stored_copy()), c.written) << c.outline;
    }
}

TEST_F(feed_record, reads_only_attributes_that_exist) {
    // An empty attribute is set and an absent one is unset. The difference exists in memory alone:
    // writing drops both.
    const feed_t empty_description = read("outline title=\"T\" description=\"\"");
    EXPECT_TRUE(empty_description.description.is_set());
    EXPECT_EQ(*empty_description.description, "");
    EXPECT_FALSE(empty_description.xmlUrl.is_set());
    EXPECT_FALSE(empty_description.count.is_set());
    EXPECT_TRUE(orvik::is_folder(empty_description));
    // An address that is present but empty still makes a folder.
    EXPECT_TRUE(orvik::is_folder(read("outline title=\"T\" xmlUrl=\"\"")));
    EXPECT_FALSE(orvik::is_folder(read("outline title=\"T\" xmlUrl=\"http://x\"")));
    // A record made without an element starts as viewed, with no mark and no group.
    const feed_t fresh;
    EXPECT_TRUE(fresh.viewed);
    EXPECT_FALSE(fresh.marked);
    EXPECT_FALSE(fresh.force);
    EXPECT_EQ(fresh.group_ref, nullptr);
}

// The reason a download failed is kept in the list, so a restart shows the feed failed
// with its reason; a later success clears it.
TEST_F(feed_record, keeps_the_last_failure_across_a_restart) {
    platform::tree_view tree;
    platform::tree_node& node = tree.add(
        nullptr, "n", std::make_unique<feed_t>(read("outline title=\"T\" xmlUrl=\"http://x\"")));
    // The node owns the record; this reference lets the test see what set_feed_state() does to it.
    feed_t& record = *orvik::record_of(node);
    // Mixes characters that need escaping with a character reference. A bare "&" must become
    // "&amp;", while "&#233;" has to stay as it is, or it would be escaped twice and read back
    // differently.
    record.status = "Could not resolve host: <nowhere> & Caf&#233;";
    orvik::set_feed_state(node, orvik::feed_state::failed);
    const std::string file = written(record);
    EXPECT_NE(file.find("lastFailure=\"Could not resolve host: &lt;nowhere&gt; &amp; Caf&#233;\""),
              std::string::npos)
        << file;

    // Cuts the written element back to a start tag: one character, "<", off the front and four, "
    // />" and the line break, off the end, which makes the length size() - 5.
    const feed_t restarted(orvik::xml::node::from_start_tag(file.substr(1, file.size() - 5)),
                           secrets);
    EXPECT_EQ(restarted.download_state, orvik::feed_state::failed);
    EXPECT_EQ(restarted.status, record.status);
    EXPECT_EQ(orvik::feed_tree_images(restarted).image, orvik::tree_image::failed);

    // Paused or a folder: the failure is kept but not shown as the state.
    EXPECT_EQ(read("outline title=\"T\" xmlUrl=\"http://x\" state=\"paused\" lastFailure=\"x\"")
                  .download_state,
              orvik::feed_state::idle);
    EXPECT_EQ(read("outline title=\"T\" lastFailure=\"x\"").download_state,
              orvik::feed_state::idle);

    for (const auto success : {orvik::feed_state::new_items, orvik::feed_state::nothing_new}) {
        // Fails the feed again for each success state; otherwise the second round would start from
        // a record already cleared and prove nothing.
        orvik::set_feed_state(node, orvik::feed_state::failed);
        orvik::set_feed_state(node, success);
        EXPECT_EQ(written(record).find("lastFailure"), std::string::npos);
    }
}

TEST_F(feed_record, keeps_the_places_of_attributes_already_on_the_element) {
    orvik::xml::node element =
        orvik::xml::node::from_start_tag("outline type=\"rss\" title=\"old\"");
    // Writing onto a used element changes values where they stand and adds the new ones behind.
    // The type attribute survives because write() leaves alone what it does not know, whereas an
    // empty element would never get it.
    read("outline title=\"new\" xmlUrl=\"http://x\"").write(element, secrets);
    EXPECT_EQ(element.to_string(),
              "<outline type=\"rss\" title=\"new\" text=\"new\" xmlUrl=\"http://x\" />\n");
}

TEST_F(feed_record, stores_passwords_protected_and_still_reads_clear_ones) {
    // A clear password is accepted on reading and becomes protected at the next write, so old
    // lists convert themselves when saved.
    feed_t old_file = read("outline title=\"T\" password=\"clear-secret\"");
    EXPECT_EQ(*old_file.password, "clear-secret");
    orvik::xml::node element;
    old_file.write(element, secrets);
    const std::string stored = element.attr("password").value;
    EXPECT_TRUE(orvik::secret_store::is_protected(stored)) << stored;
    EXPECT_EQ(stored.find("clear-secret"), std::string::npos);

    feed_t reread(element, secrets);
    EXPECT_EQ(*reread.password, "clear-secret");
    // Each write goes to a new element, so that no attribute from an earlier write can pass for
    // the result of this one.
    orvik::xml::node again;
    reread.write(again, secrets);
    EXPECT_EQ(again.attr("password").value, stored) << "an unchanged password is kept as stored";

    reread.password = "changed";
    orvik::xml::node changed;
    reread.write(changed, secrets);
    // If the value cannot be revealed, value_or() gives "", which fails the comparison instead of
    // reading a missing value.
    EXPECT_EQ(secrets.reveal(changed.attr("password").value).value_or(""), "changed");

    reread.password = "";
    orvik::xml::node cleared;
    reread.write(cleared, secrets);
    // An empty password removes the attribute altogether; no protected empty text is stored.
    EXPECT_EQ(cleared.find_attribute("password"), cleared.attributes_end());
}

TEST_F(feed_record, keeps_a_password_another_key_protected) {
    test_support::temp_dir other_dir;
    const orvik::secret_store other{other_dir.file("other.key")};
    // Protected with a key the fixture's store does not have, as in a list brought from elsewhere.
    const std::string foreign = other.protect("theirs").value();
    orvik::xml::node element("outline");
    element.set_attr({"password", foreign});
    const feed_t record(element, secrets);
    EXPECT_EQ(*record.password, "");
    // The password reads as empty, yet the stored text is written back unchanged. Without that,
    // one save would destroy a password which its own key can still open. An empty password read
    // this way therefore differs from one that was set to "".
    EXPECT_EQ(written(record), "<outline password=\"" + foreign + "\" />\n");
}

TEST(group_record, reads_name_and_colour_and_writes_both) {
    struct group_case {
        const char* element;
        int color;
        const char* written;
    };
    // A missing colour is -1, meaning none, but one that is not a number becomes 0, which is a
    // colour. Both attributes are written even if they were absent.
    const group_case cases[] = {
        {"group name=\"Work\" color=\"255\"", 255, "<group name=\"Work\" color=\"255\" />\n"},
        {"group name=\"Home\"", -1, "<group name=\"Home\" color=\"-1\" />\n"},
        {"group name=\"Bad\" color=\"red\"", 0, "<group name=\"Bad\" color=\"0\" />\n"},
        {"group", -1, "<group name=\"\" color=\"-1\" />\n"},
    };
    for (const auto& c : cases) {
        const group_t group(orvik::xml::node::from_start_tag(c.element));
        EXPECT_EQ(group.color, c.color) << c.element;
        EXPECT_EQ(group.to_element().to_string(), c.written) << c.element;
    }
    EXPECT_EQ(group_t().element_name(), "group");
}

TEST(interval_text, is_written_with_a_decimal_comma_and_fifteen_digits) {
    struct format_case {
        double days;
        const char* text;
    };
    // Fifteen significant digits, not decimals: 1 day, 6 hours and 30 minutes is 1.270833...,
    // written with fourteen digits after the comma. Five minutes is 0.00347..., where the leading
    // zeros do not count, so seventeen follow it. Trailing zeros are dropped, so 2 stays "2".
    const format_case cases[] = {
        {0, "0"},
        {2, "2"},
        {0.5, "0,5"},
        {1 + 6.0 / 24 + 30.0 / 1440, "1,27083333333333"},
        {1.0 / 3, "0,333333333333333"},
        {5.0 / 1440, "0,00347222222222222"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::format_interval(c.days), c.text) << c.days;
}

TEST(interval_text, reads_a_comma_or_a_point) {
    struct read_case {
        const char* text;
        std::optional<double> days;
    };
    // Spaces around the number and a leading plus are accepted. The whole text must be one finite
    // number: leftover letters, a second comma, "nan", "inf" and a value too large for a double
    // such as "1e400" all give no result.
    const read_case cases[] = {
        {"0,5", 0.5}, {"0.5", 0.5}, {" 2 ", 2.0},  {"+1,25", 1.25}, {"0", 0.0},  {"", {}},
        {"abc", {}},  {"1,5x", {}}, {"1,5,5", {}}, {"nan", {}},     {"inf", {}}, {"1e400", {}},
    };
    for (const auto& c : cases) {
        const auto days = orvik::read_interval(c.text);
        EXPECT_EQ(days.has_value(), c.days.has_value()) << c.text;
        // The check above does not stop the test, so both sides are tested again before they are
        // dereferenced.
        if (days && c.days) {
            EXPECT_DOUBLE_EQ(*days, *c.days) << c.text;
        }
    }
    // Splits a stored interval into days, hours and minutes. Cut to fifteen digits, the text is
    // slightly below the true value: the fraction times 24 is about 6.49999999999992, and the rest
    // times 60 about 29.999999999995. Adding 0.5 before floor() gives 30; without it the result
    // would be 29.
    const double stored = *orvik::read_interval("1,27083333333333");
    const double days = std::floor(stored);
    const double hours = std::floor((stored - days) * 24);
    const double minutes = std::floor(((stored - days) * 24 - hours) * 60 + 0.5);
    EXPECT_EQ(days, 1);
    EXPECT_EQ(hours, 6);
    EXPECT_EQ(minutes, 30);
}
