// The Qt model over the platform tree, checked by Qt's own model tester while the tree
// changes in every way the program changes it.

#include "content/ansi.h"
#include "core/secret_store.h"
#include "feed_states.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "feeds/opml2tree.h"
#include "platform/qt/feed_tree_model.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFont>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using platform::tree_node;
using platform::qt::feed_tree_model;

namespace {

// Counts what the model tester reports; it reports through Qt's warning channel.
struct tester_messages {
    // A Qt message handler is a plain function pointer with no object of its own, so the count is
    // static. It runs on from test to test, and a test that compares it with 0 has to reset it
    // first.
    static inline int failures = 0;
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // The category can be null, so it is tested before it is compared. Messages of other
        // categories are neither counted nor passed on to the handler that was installed before.
        if (type != QtDebugMsg && context.category &&
            QByteArray(context.category) == "qt.modeltest") {
            ++failures;
            ADD_FAILURE() << text.toStdString();
        }
    }
};

// The order of the members matters. The tree comes before the model that refers to it, and the
// tester comes after both, so it is destroyed before them. The initializer of previous installs
// the handler before the constructor body runs, so what the tester reports while it is being
// created is counted too.
struct checked_model {
    platform::tree_view tree;
    feed_tree_model model{tree};
    QTreeView view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QtMessageHandler previous = qInstallMessageHandler(tester_messages::handler);

    checked_model() {
        view.setModel(&model);
        // In Warning mode the tester logs a broken rule and goes on, where Fatal would end the
        // program at the first one.
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // This body runs before the members are destroyed, so messages sent during their destruction
    // already go to the earlier handler.
    ~checked_model() { qInstallMessageHandler(previous); }
};

// A null url leaves xmlUrl as the new record has it; the first test uses such records for the
// nodes it puts children under.
std::unique_ptr<orvik::feed_t> feed(const char* url = "http://x") {
    auto record = std::make_unique<orvik::feed_t>();
    record->title = "t";
    if (url)
        record->xmlUrl = url;
    return record;
}

} // namespace

TEST(feed_tree_model, stays_consistent_through_every_kind_of_change) {
    tester_messages::failures = 0;
    checked_model m;
    tree_node& a = m.tree.add(nullptr, "A", feed(nullptr));
    tree_node& a1 = m.tree.add(&a, "a1", feed());
    m.tree.add(&a, "a2", feed());
    tree_node& b = m.tree.add(nullptr, "B", feed(nullptr));
    tree_node& b1 = m.tree.add(&b, "b1", feed());
    m.tree.insert(nullptr, 0, "first", feed());
    // The top level is now first, A, B, and A holds a1 and a2.
    EXPECT_EQ(m.model.rowCount(), 3);
    EXPECT_EQ(m.model.rowCount(m.model.index_of(&a)), 2);

    a1.set_text("one");
    a1.set_images(3, 3);
    a.set_expanded(true);
    m.tree.select(&b1);
    // A now holds b1, a1, a2, and B is empty.
    m.tree.move(b1, &a, 0);     // to another parent
    // With a1 still counted in its old place, 3 is the position after A's last child. Qt's
    // beginMoveRows counts a downward move in the same way.
    m.tree.move(a1, &a, 3);     // down within a parent
    m.tree.move(b, nullptr, 0); // to the top
    m.tree.move(a, &a, 0);      // refused
    m.tree.sort([](const tree_node& l, const tree_node& r) { return l.text() < r.text(); });
    // The selected b1 sits under A by now, so this removal takes away the selected node as well.
    // The references a, a1 and b1 must not be used after it; b stays in use below.
    m.tree.remove(a);
    {
        // The inner block ends the batch before the rows are counted. B was emptied when b1 moved
        // out, so its 100 rows are exactly the ones added here.
        platform::tree_update batch(m.tree);
        for (int i = 0; i < 100; ++i)
            m.tree.add(&b, "n" + std::to_string(i), feed());
        b.expand_all(true);
    }
    EXPECT_EQ(m.model.rowCount(m.model.index_of(&b)), 100);
    m.tree.clear();
    EXPECT_EQ(m.model.rowCount(), 0);
    EXPECT_EQ(tester_messages::failures, 0);
}

// A refresh changes captions many times a turn: the view hears of them once, at the end
// of the turn, a notice a parent over the rows that changed, and never of a node gone since.
TEST(feed_tree_model, announces_a_turns_changes_together_a_notice_a_parent) {
    tester_messages::failures = 0;
    checked_model m;
    tree_node& folder = m.tree.add(nullptr, "Folder", feed(nullptr));
    std::vector<tree_node*> feeds;
    for (int i = 0; i < 5; ++i)
        feeds.push_back(&m.tree.add(&folder, "f" + std::to_string(i), feed()));
    tree_node& other = m.tree.add(nullptr, "Other", feed(nullptr));
    tree_node& gone = m.tree.add(&other, "gone", feed());
    QSignalSpy changed(&m.model, &QAbstractItemModel::dataChanged);
    feeds[3]->set_text("f3 [1]");
    feeds[1]->set_text("f1 [2]");
    feeds[1]->set_images(3, 3);
    folder.set_text("Folder [3]");
    gone.set_text("gone [1]");
    m.tree.remove(gone);
    EXPECT_EQ(changed.count(), 0) << "not before the turn ends";
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 2);
    std::map<std::string, std::pair<int, int>> spans;
    for (const QList<QVariant>& notice : changed) {
        const auto first = notice[0].toModelIndex(), last = notice[1].toModelIndex();
        EXPECT_EQ(first.parent(), last.parent());
        spans[first.parent().isValid() ? first.parent().data().toString().toStdString() : ""] = {
            first.row(), last.row()};
    }
    EXPECT_EQ(spans[""], std::make_pair(0, 0)) << "the folder";
    EXPECT_EQ(spans["Folder [3]"], std::make_pair(1, 3)) << "its feeds f1 to f3";
    EXPECT_EQ(m.model.index(1, 0, m.model.index_of(&folder)).data().toString(), "f1 [2]");
    EXPECT_EQ(tester_messages::failures, 0);
}

TEST(feed_tree_model, a_filled_feed_list_shows_captions_icons_and_colours) {
    tester_messages::failures = 0;
    test_support::temp_dir dir;
    orvik::opml2tree list{std::make_shared<orvik::secret_store>(dir.file("secret.key"))};
    checked_model m;
    m.model.set_look(orvik::feed_node_look);
    m.model.set_icons(platform::qt::load_tree_icons(ORVIK_SOURCE_DIR "/resources/icons/"));
    // The spy has to exist before restore_expanded() runs, or the signals sent there would be
    // missed.
    QSignalSpy opened(&m.model, &feed_tree_model::expanded_changed);
    ASSERT_TRUE(list.load(test_support::data_file("opml-windows1251-own-groups-password.opml")));
    // The tree is attached before it is filled, so the rows arrive while the model and its tester
    // are already listening.
    list.attach(&m.tree);
    list.fill();
    list.restore_expanded();
    EXPECT_GE(opened.count(), 1);

    const QModelIndex work = m.model.index(0, 0);
    const QModelIndex server = m.model.index(0, 0, work);
    EXPECT_EQ(work.data().toString(), QString::fromUtf8("Работа"));
    EXPECT_EQ(server.data().toString(), QString::fromUtf8("Сервер [12]"));
    EXPECT_TRUE(work.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(work.data(feed_tree_model::expanded_role).toBool());
    EXPECT_EQ(server.data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x80, 0x80))
        << "a paused feed is grey";
    // 65280 is 0x00FF00: the middle byte is full and the other two are zero, which gives QColor(0,
    // 255, 0).
    EXPECT_EQ(work.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0xFF, 0))
        << "group Work has colour 65280";
    EXPECT_FALSE(server.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(server.data(feed_tree_model::image_role).toInt(), 5);

    tree_node* server_node = m.model.node_at(server);
    // Changing the state and the selection adds and moves no rows, so the index taken earlier
    // still points at the same node and its data is read afresh.
    test_support::show_state(*server_node, orvik::tree_image::failed);
    m.tree.select(server_node);
    EXPECT_EQ(server.data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0, 0))
        << "a selected failed feed is red";
    // A round trip: the handle read from the model finds the node in the tree, and the node leads
    // back to the same index.
    EXPECT_EQ(
        m.model.index_of(m.tree.find(server.data(feed_tree_model::handle_role).toULongLong())),
        server);
    EXPECT_EQ(tester_messages::failures, 0);
}

TEST(feed_tree_model, every_image_index_has_an_icon_of_our_own) {
    const auto icons = platform::qt::load_tree_icons(ORVIK_SOURCE_DIR "/resources/icons/");
    // The indexes are listed by hand and have gaps, such as 10 and 12 to 19, so a new image has to
    // be added here to be covered.
    for (const int image : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 20, 21}) {
        // The assertion ends the test on a missing index, before at() would throw for it.
        ASSERT_TRUE(icons.count(image)) << image;
        const QPixmap pixmap = icons.at(image).pixmap(16, 16);
        EXPECT_FALSE(pixmap.isNull()) << image;
    }
}

namespace {

// Every node's text in tree order, as the view shows it.
QStringList shown_texts(const feed_tree_model& model, const QModelIndex& parent = {}) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        texts << index.data().toString();
        // The children follow their parent's text directly. A node without rows returns an empty
        // list, which ends the recursion.
        texts << shown_texts(model, index);
    }
    return texts;
}

} // namespace

TEST(feed_tree_model, shows_titles_in_every_language_as_written_before_and_after_a_restart) {
    test_support::temp_dir dir;
    const auto secrets = std::make_shared<orvik::secret_store>(dir.file("secret.key"));
    // Groups and feeds stand in one flat list, each group before its feeds. The last title
    // contains a character reference as plain text, which must come through saving and loading
    // undecoded.
    const QStringList expected = {
        "Café Zürich", "Zürich Café — 東京",  "José Ñúñez",         "Ελληνικά", "Καλημέρα κόσμε",
        "東京 😀",      "Grüße aus München 🎉", "Write &#252; for ü",
    };
    const std::string saved = dir.file("feeds.opml");
    {
        // The first run: its list and model are gone at the end of the block, so the second run
        // can know the titles from the saved file alone.
        orvik::opml2tree list{secrets};
        checked_model m;
        ASSERT_TRUE(
            list.load(test_support::data_file("opml20-utf8-titles-beyond-windows1251.opml")));
        list.attach(&m.tree);
        list.fill();
        EXPECT_EQ(shown_texts(m.model), expected);
        ASSERT_TRUE(list.save(saved));
    }
    orvik::opml2tree list{secrets};
    checked_model m;
    ASSERT_TRUE(list.load(saved));
    list.attach(&m.tree);
    list.fill();
    EXPECT_EQ(shown_texts(m.model), expected);
}

TEST(feed_tree_model, a_failed_feed_tells_why_in_its_tool_tip_also_after_a_restart) {
    test_support::temp_dir dir;
    const auto secrets = std::make_shared<orvik::secret_store>(dir.file("secret.key"));
    const std::string saved = dir.file("feeds.opml");
    const QString reason = "Could not resolve host: nowhere.invalid";
    {
        orvik::opml2tree list{secrets};
        checked_model m;
        m.model.set_tip(orvik::feed_node_tip);
        ASSERT_TRUE(
            list.load(test_support::data_file("opml20-utf8-titles-beyond-windows1251.opml")));
        list.attach(&m.tree);
        list.fill();
        const QModelIndex feed = m.model.index(0, 0, m.model.index(0, 0));
        // Before the failure the tip is the bare title, so the second line seen later comes from
        // the failure.
        EXPECT_EQ(feed.data(Qt::ToolTipRole).toString(), "Zürich Café — 東京");
        tree_node* node = m.model.node_at(feed);
        // The reason goes into the record first; setting the state next leaves it in place, as the
        // tip below shows.
        orvik::record_of(*node)->status = reason.toStdString();
        orvik::set_feed_state(*node, orvik::feed_state::failed);
        EXPECT_EQ(feed.data(Qt::ToolTipRole).toString(), "Zürich Café — 東京\n" + reason);
        ASSERT_TRUE(list.save(saved));
    }
    orvik::opml2tree list{secrets};
    checked_model m;
    // The tip function is set on the model and not stored with the feeds, so the new model needs
    // it again.
    m.model.set_tip(orvik::feed_node_tip);
    ASSERT_TRUE(list.load(saved));
    list.attach(&m.tree);
    list.fill();
    const QModelIndex feed = m.model.index(0, 0, m.model.index(0, 0));
    EXPECT_EQ(feed.data(Qt::ToolTipRole).toString(), "Zürich Café — 東京\n" + reason);
    EXPECT_EQ(feed.data(feed_tree_model::image_role).toInt(), orvik::tree_image::failed);
    // The neighbouring feed keeps a one-line tip, so the reason was saved with its own feed and
    // did not spread.
    const QModelIndex other = m.model.index(1, 0, m.model.index(0, 0));
    EXPECT_EQ(other.data(Qt::ToolTipRole).toString(), "José Ñúñez");
}
