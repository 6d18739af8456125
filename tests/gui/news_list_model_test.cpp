// The Qt face of the news list: the table model over the platform list, checked by Qt's
// model tester while the list changes, and the binding that keeps a QTreeView in step
// with the list both ways.

#include "content/ansi.h"
#include "platform/qt/news_list_model.h"
#include "platform/qt/news_list_view.h"
#include "platform/qt/qt_color.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace orvik;

using platform::list_item;
using platform::list_view;
using platform::qt::list_key;
using platform::qt::mouse_button;
using platform::qt::news_list_binding;
using platform::qt::news_list_model;

namespace {

// Counts what the model tester reports; it reports through Qt's warning channel.
struct tester_messages {
    // Static because Qt takes a plain function pointer here. A message may come without a
    // category, so the pointer is tested before it is compared. While this handler is installed,
    // messages of other categories are dropped, not passed on.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && context.category &&
            QByteArray(context.category) == "qt.modeltest")
            ADD_FAILURE() << text.toStdString();
    }
};

// A list in a shown view, bound, under the model tester.
struct bound_list {
    // The order of the members matters: the model refers to the list, and the tester and the
    // binding refer to the model, so destruction in reverse order takes the users away before what
    // they use.
    list_view list;
    news_list_model model{list};
    QTreeView view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<news_list_binding> binding;
    // The initializer installs the handler before the constructor's body runs, so the tester's
    // very first checks of the empty model are already counted as failures.
    QtMessageHandler previous = qInstallMessageHandler(tester_messages::handler);
    // What the binding reported: by_user of each selection report.
    std::vector<bool> selection_reports;

    bound_list() {
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        binding = std::make_unique<news_list_binding>(model, view);
        binding->on_selection_changed = [this](bool by_user) {
            selection_reports.push_back(by_user);
        };
        // A fixed size keeps the geometry predictable: 500 pixels leave column 0 room beside the
        // 120 and 80 of the others, and five rows leave free space below them.
        view.resize(500, 300);
    }
    ~bound_list() {
        // The binding goes while the view and the handler are still in place, so a complaint
        // raised by taking it apart is still caught.
        binding.reset();
        qInstallMessageHandler(previous);
    }

    // Needed before a test uses positions, header sizes or input, since the layout is settled once
    // the window is exposed. A failed ASSERT leaves this method but not the test that called it.
    void show() {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void add_columns() {
        // The third argument marks the column that takes the remaining width. Its 50 stays in the
        // list as a stored width and is not what the view shows.
        list.add_column(ansi("Заголовок"), 50, true);
        list.add_column(ansi("Автор"), 120);
        list.add_column(ansi("Дата"), 80);
    }
    void fill(int rows) {
        // The rows are added as one batch, which ends when this object leaves the scope. Called
        // inside another batch, as the selection test does, it nests.
        platform::list_update batch(list);
        for (int i = 0; i < rows; ++i) {
            list_item& row = list.add();
            row.set_caption("row " + std::to_string(i));
            row.add_sub_item("author " + std::to_string(i));
            row.add_sub_item("date " + std::to_string(i));
            // Row i carries i + 1, so row 3 holds 4. Sorting by this number from high to low
            // therefore reverses the rows exactly.
            row.set_data(i + 1);
            row.set_image(0);
        }
    }
    // The point is in viewport coordinates, so it suits events sent to the viewport and falls
    // outside the viewport's rectangle when the row is scrolled away.
    QPoint centre_of(int row) const { return view.visualRect(model.index(row, 0)).center(); }
    std::vector<int> view_selected_rows() const {
        std::vector<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows.push_back(index.row());
        // The selection model promises no order by row, so the rows are sorted before they are
        // compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Not sorted, unlike the view's rows: comparing with {3, 5} also checks that the list gives
    // its selection from top to bottom.
    std::vector<size_t> list_selected_rows() const {
        std::vector<size_t> rows;
        for (const list_item* row : list.selection())
            rows.push_back(row->index());
        return rows;
    }
};

// Delivers one bare mouse event directly and synchronously, so a test can count reports event by
// event, without the extra events that a whole click would bring.
void send_mouse(QWidget* target, QEvent::Type type, QPoint at,
                Qt::MouseButton button = Qt::NoButton) {
    // Qt's convention: on a press the button is already among those held, on a release it no
    // longer is. A middle press thus carries the middle button as held and its release carries
    // none. Moves are sent as plain hovering.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::NoButton
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(news_list_model, stays_consistent_through_every_kind_of_change) {
    bound_list b;
    b.add_columns();
    EXPECT_EQ(b.model.columnCount(), 3);
    b.fill(20);
    EXPECT_EQ(b.model.rowCount(), 20);
    // A selected row is in place before the inserts and removals, so the marks have to move along
    // with it.
    b.list.select(&b.list.item(3));
    b.list.insert(0).set_caption("first");
    b.list.insert(5).set_caption("middle");
    b.list.add().set_caption("last");
    // 20 filled rows and three more: one at the front, one in the middle and one at the end.
    EXPECT_EQ(b.model.rowCount(), 23);
    b.list.item(4).set_caption("changed");
    // The columns are 0 to 2, so this text has no cell. The model must not announce a change at an
    // index outside its columns, which the tester would report.
    b.list.item(4).set_sub_item(3, "beyond the columns");
    b.list.item(6).set_image(2);
    b.list.item(6).set_image(1);
    b.list.remove(10);
    b.list.remove(0);
    // The comparison returns a negative, zero or positive number like compare(). With the
    // arguments swapped the captions run from high to low.
    b.list.sort(
        [](const list_item& l, const list_item& r) { return r.caption().compare(l.caption()); });
    b.list.set_column_caption(1, "who");
    b.list.set_column_width(2, 99);
    b.list.add_column("extra", 40);
    EXPECT_EQ(b.model.columnCount(), 4);
    // The columns go while rows are still there, a state in which the model has rows but no valid
    // cell index.
    b.list.clear_columns();
    EXPECT_EQ(b.model.columnCount(), 0);
    // With no columns there is no cell to name in a change signal, yet the change must pass
    // without a complaint from the tester.
    b.list.item(2).set_caption("no columns, still a row");
    b.add_columns();
    {
        // Nested batches: the inner one is destroyed first, and the model is checked after the
        // outer one has ended too. Inside, rows and columns are both emptied and filled again.
        platform::list_update outer(b.list);
        platform::list_update inner(b.list);
        b.list.clear();
        b.list.add().set_caption("in a batch");
        b.list.clear_columns();
        b.add_columns();
    }
    EXPECT_EQ(b.model.rowCount(), 1);
    EXPECT_EQ(b.model.columnCount(), 3);
    b.list.clear();
    EXPECT_EQ(b.model.rowCount(), 0);
}

TEST(news_list_model, shows_captions_sub_items_icons_and_row_colours) {
    bound_list b;
    b.add_columns();
    b.model.set_icons(platform::qt::load_list_icons(ORVIK_SOURCE_DIR "/resources/icons/"));
    b.model.set_row_colors(15793151, 0x00FF00);
    b.model.set_font_color(0x0000FF);
    const struct {
        const char* caption;
        std::vector<std::string> sub_items;
        int image;
    } rows[] = {
        {"Новость дня", {"Иван", "01.02.2024 10:00:00"}, 0},
        {"Прочитанная", {"", "02.02.2024"}, 1},
        {"Свежая", {"Пётр"}, 2},
        {"Без картинки", {}, -1},
    };
    for (const auto& r : rows) {
        list_item& row = b.list.add();
        row.set_caption(ansi(r.caption));
        for (const std::string& text : r.sub_items)
            row.add_sub_item(ansi(text));
        row.set_image(r.image);
    }
    EXPECT_EQ(b.model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Заголовок"));
    EXPECT_EQ(b.model.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Дата"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& r = rows[i];
        EXPECT_EQ(b.model.index(i, 0).data().toString(), QString::fromUtf8(r.caption));
        for (int column = 1; column < 3; ++column) {
            const std::string expected =
                static_cast<size_t>(column - 1) < r.sub_items.size() ? r.sub_items[column - 1] : "";
            EXPECT_EQ(b.model.index(i, column).data().toString(), QString::fromStdString(expected));
        }
        const QIcon icon = b.model.index(i, 0).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icon.isNull(), r.image < 0);
        EXPECT_FALSE(b.model.index(i, 1).data(Qt::DecorationRole).isValid());
        for (int column = 0; column < 3; ++column) {
            const QModelIndex index = b.model.index(i, column);
            EXPECT_EQ(index.data(Qt::FontRole).value<QFont>().bold(), r.image == 0 || r.image == 2)
                << "unread rows are bold, new or not";
            EXPECT_EQ(index.data(Qt::BackgroundRole).value<QColor>(),
                      i % 2 == 0 ? QColor(0xFF, 0xFB, 0xF0) : QColor(0, 0xFF, 0));
            EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF, 0, 0));
        }
    }

    b.list.item(2).set_image(1);
    EXPECT_FALSE(b.model.index(2, 1).data(Qt::FontRole).value<QFont>().bold())
        << "a new row read is no longer bold";
    b.list.remove(0);
    EXPECT_EQ(b.model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
              QColor(0xFF, 0xFB, 0xF0))
        << "colours follow the row's position, not the row";
}

TEST(news_list_model, colour_words_become_qt_colours_and_system_colours_the_palette) {
    const QPalette palette = QGuiApplication::palette();
    const struct {
        // Signed, as the settings store it. System colours have the top bit set and so come out
        // negative: -2147483643 is 0x80000005. These are looked up in the palette instead of being
        // split into bytes.
        std::int32_t word;
        QColor expected;
    } cases[] = {
        {0x000000, QColor(0, 0, 0)},
        {0x0000FF, QColor(0xFF, 0, 0)},
        {0xFF0000, QColor(0, 0, 0xFF)},
        {15793151, QColor(0xFF, 0xFB, 0xF0)},
        // stored settings hold the window background as this signed word
        {-2147483643, palette.color(QPalette::Base)},
        {static_cast<std::int32_t>(0x80000008u), palette.color(QPalette::Text)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::qt::from_window_color(c.word), c.expected) << c.word;
}

TEST(news_list_model, the_three_row_icons_are_ours_on_disk_and_in_the_resources) {
    // Registers the compiled resources by hand, which is needed when they sit in a static library
    // and nothing else refers to them. The macro must not be used inside a namespace, and this
    // test stands outside one.
    Q_INIT_RESOURCE(tree_icons);
    for (const QString& prefix :
         {QStringLiteral(ORVIK_SOURCE_DIR "/resources/icons/"), QStringLiteral(":/icons/")}) {
        const auto icons = platform::qt::load_list_icons(prefix);
        for (const int image : {0, 1, 2}) {
            // Stops here if the number is missing, because at() on the next line would throw.
            ASSERT_TRUE(icons.count(image)) << prefix.toStdString() << image;
            // A QIcon made from a file name is not null even if the file does not exist, so the
            // test asks for a real pixmap.
            EXPECT_FALSE(icons.at(image).pixmap(16, 16).isNull()) << image;
        }
    }
}

TEST(news_list_binding, sets_the_view_up_in_report_style) {
    bound_list b;
    EXPECT_EQ(b.view.model(), &b.model);
    EXPECT_FALSE(b.view.rootIsDecorated());
    EXPECT_TRUE(b.view.uniformRowHeights());
    EXPECT_EQ(b.view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(b.view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(b.view.header()->sectionsClickable());
    // The view must not sort by itself: the order belongs to the list, and a header click is just
    // reported to the program.
    EXPECT_FALSE(b.view.isSortingEnabled());
}

TEST(news_list_binding, column_widths_go_both_ways_and_the_auto_size_column_takes_the_rest) {
    bound_list b;
    b.add_columns();
    b.fill(3);
    b.show();
    QHeaderView* header = b.view.header();
    EXPECT_EQ(header->sectionSize(1), 120);
    EXPECT_EQ(header->sectionSize(2), 80);
    // The 200 is the 120 and 80 of the two fixed columns; column 0 gets what is left of the
    // viewport.
    EXPECT_EQ(header->sectionSize(0), b.view.viewport()->width() - 200);

    b.list.set_column_width(2, 90);
    EXPECT_EQ(header->sectionSize(2), 90);
    header->resizeSection(1, 150); // as a drag of the section's edge does
    EXPECT_EQ(b.list.column(1).width, 150);
    // Now 150 and 90 are taken, 240 together, so column 0 has shrunk by the 40 that the others
    // gained.
    EXPECT_EQ(header->sectionSize(0), b.view.viewport()->width() - 240);
    EXPECT_EQ(b.list.column(0).width, 50) << "the stretched column keeps its own width";

    // The new columns bring their own widths again, so the 150 and 90 set above must give way to
    // 120 and 80 in the header.
    b.list.clear_columns();
    b.add_columns();
    EXPECT_EQ(header->sectionSize(1), 120) << "widths are given again after the columns change";
    { platform::list_update batch(b.list); }
    EXPECT_EQ(header->sectionSize(2), 80) << "and after a batch";
}

TEST(news_list_binding, a_column_that_must_fit_a_text_is_never_narrower_than_it) {
    bound_list b;
    b.list.add_column("Title", 50, true);
    const std::string date = "00.00.0000 00:00:00";
    b.list.add_column("Date", 60).widest_text = date; // a width stored for a smaller font
    b.fill(3);
    b.show();
    QHeaderView* header = b.view.header();
    // In the bold of unread rows.
    const auto text_width = [&] {
        QFont bold = b.view.font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(QString::fromStdString(date));
    };
    EXPECT_GT(header->sectionSize(1), text_width());

    // A larger font: the column widens with it.
    QFont larger = b.view.font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    b.view.setFont(larger);
    EXPECT_GT(header->sectionSize(1), text_width());

    // Wider than the text, the stored width holds.
    b.list.set_column_width(1, text_width() * 2);
    EXPECT_EQ(header->sectionSize(1), text_width() * 2);
}

TEST(news_list_binding, a_header_click_reports_its_column) {
    bound_list b;
    b.add_columns();
    b.show();
    std::vector<int> clicked;
    b.binding->on_column_clicked = [&](int column) { clicked.push_back(column); };
    QHeaderView* header = b.view.header();
    for (const int column : {2, 0}) {
        // Ten pixels inside the section keep the click clear of its edge, where a press would
        // start a resize instead.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
}

TEST(news_list_binding, program_selection_and_focus_show_in_the_view) {
    bound_list b;
    b.add_columns();
    b.fill(10);
    b.show();
    list_item& third = b.list.item(3);
    // Selection and focus are separate marks in the list. They show in the view as the selected
    // rows and the current index.
    b.list.select(&third);
    third.set_focused();
    EXPECT_EQ(b.view_selected_rows(), std::vector<int>{3});
    EXPECT_EQ(b.view.currentIndex().row(), 3);
    // Adds to the selection, whereas select() above set a single row.
    b.list.item(5).set_selected(true);
    EXPECT_EQ(b.view_selected_rows(), (std::vector<int>{3, 5}));
    EXPECT_EQ(b.list_selected_rows(), (std::vector<size_t>{3, 5})) << "no echo from the view";

    // From high data to low, so row i of the ten goes to 9 - i. The selected rows 3 and 5 land on
    // 6 and 4, and the focus goes from 3 to 6.
    b.list.sort([](const list_item& l, const list_item& r) {
        return static_cast<int>(r.data() - l.data());
    });
    EXPECT_EQ(b.view_selected_rows(), (std::vector<int>{4, 6})) << "the rows moved, not the marks";
    EXPECT_EQ(b.view.currentIndex().row(), 6);

    b.list.remove(6); // the focused, selected row
    EXPECT_EQ(b.view_selected_rows(), std::vector<int>{4});
    // The focus is gone with its row. The view must not choose a neighbouring row as current,
    // which would differ from the list.
    EXPECT_FALSE(b.view.currentIndex().isValid());

    {
        // The view catches up once, when the batch ends, with the rows, the selection and the
        // focus as they are by then.
        platform::list_update batch(b.list);
        b.list.clear();
        b.fill(4);
        b.list.select(&b.list.item(1));
        b.list.item(1).set_focused();
    }
    EXPECT_EQ(b.view_selected_rows(), std::vector<int>{1});
    EXPECT_EQ(b.view.currentIndex().row(), 1);
    b.list.clear_selection();
    EXPECT_TRUE(b.view_selected_rows().empty());

    // Lets reports still waiting for the event loop arrive before they are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::none_of(b.selection_reports.begin(), b.selection_reports.end(),
                             [](bool by_user) { return by_user; }))
        << "program changes are not reported as the user's";
    // select; set_selected; remove; the batch (once); clear_selection
    EXPECT_EQ(b.selection_reports.size(), 5u);
}

TEST(news_list_binding, user_selection_reaches_the_list_once_with_its_focus) {
    bound_list b;
    b.add_columns();
    b.fill(10);
    b.show();
    // Each report stores the list's selection and focus as they were at that moment, which shows
    // that the list is already up to date when the callback runs.
    std::vector<std::pair<std::vector<size_t>, const list_item*>> seen;
    b.binding->on_selection_changed = [&](bool by_user) {
        EXPECT_TRUE(by_user);
        seen.emplace_back(b.list_selected_rows(), b.list.focused());
    };

    QTest::mouseClick(b.view.viewport(), Qt::LeftButton, {}, b.centre_of(2));
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, std::vector<size_t>{2});
    EXPECT_EQ(seen[0].second, &b.list.item(2));

    // Ctrl adds row 4 to the selection and moves the focus there, while row 2 stays selected.
    QTest::mouseClick(b.view.viewport(), Qt::LeftButton, Qt::ControlModifier, b.centre_of(4));
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, (std::vector<size_t>{2, 4}));
    EXPECT_EQ(seen[1].second, &b.list.item(4));

    // From row 4 the plain key replaces the selection with row 5. A report sent as soon as the
    // selection changed would still name row 4 as focused; the test expects one report with both
    // already at row 5.
    QTest::keyClick(&b.view, Qt::Key_Down); // the selection moves before the current row
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, std::vector<size_t>{5});
    EXPECT_EQ(seen[2].second, &b.list.item(5));
    EXPECT_EQ(b.view_selected_rows(), std::vector<int>{5});
}

TEST(news_list_binding, a_scroll_request_brings_the_row_into_sight) {
    bound_list b;
    b.add_columns();
    // Far more rows than the view's 300 pixels can hold, so row 250 starts out of sight.
    b.fill(300);
    b.show();
    EXPECT_EQ(b.view.verticalScrollBar()->value(), 0);
    b.list.item(250).make_visible();
    EXPECT_GT(b.view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(b.view.viewport()->rect().contains(b.centre_of(250)));
    b.list.item(0).make_visible();
    EXPECT_EQ(b.view.verticalScrollBar()->value(), 0);
}

TEST(news_list_binding, mouse_buttons_hover_and_double_click_name_the_row) {
    bound_list b;
    b.add_columns();
    b.fill(5);
    b.show();
    std::vector<std::tuple<const list_item*, mouse_button, bool>> buttons;
    std::vector<const list_item*> hovered;
    std::vector<const list_item*> activated;
    b.binding->on_mouse_button = [&](list_item* row, mouse_button button, bool pressed) {
        buttons.emplace_back(row, button, pressed);
    };
    b.binding->on_hover = [&](list_item* row) { hovered.push_back(row); };
    b.binding->on_activated = [&](list_item& row) { activated.push_back(&row); };
    QWidget* viewport = b.view.viewport();
    // The five rows end well above the bottom edge, so this point lies on no row.
    const QPoint below_rows(10, viewport->height() - 5);

    send_mouse(viewport, QEvent::MouseButtonPress, b.centre_of(1), Qt::MiddleButton);
    send_mouse(viewport, QEvent::MouseButtonRelease, b.centre_of(1), Qt::MiddleButton);
    send_mouse(viewport, QEvent::MouseButtonPress, below_rows, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseButtonPress, b.centre_of(0), Qt::RightButton);
    const list_item* second = &b.list.item(1);
    // Four events give three reports. A press below the rows is reported with a null row, and the
    // press of the right button is not reported here.
    EXPECT_EQ(buttons, (std::vector<std::tuple<const list_item*, mouse_button, bool>>{
                           {second, mouse_button::middle, true},
                           {second, mouse_button::middle, false},
                           {nullptr, mouse_button::left, true}}));

    // Five moves give four reports. The second move stays in row 0 and is silent, leaving the rows
    // reports null, and coming back to row 2 counts again.
    for (const QPoint at : {b.centre_of(0), b.centre_of(0) + QPoint(5, 1), b.centre_of(2),
                            below_rows, b.centre_of(2)})
        send_mouse(viewport, QEvent::MouseMove, at);
    EXPECT_EQ(hovered, (std::vector<const list_item*>{&b.list.item(0), &b.list.item(2), nullptr,
                                                      &b.list.item(2)}));

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, b.centre_of(3));
    // No row lies under this double click, so nothing is activated; the callback takes a reference
    // and needs a row.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below_rows);
    EXPECT_EQ(activated, std::vector<const list_item*>{&b.list.item(3)});
}

TEST(news_list_binding, enter_and_insert_go_to_the_key_hook_or_activate_the_current_row) {
    bound_list b;
    b.add_columns();
    b.fill(5);
    b.show();
    b.list.select(&b.list.item(2));
    b.list.item(2).set_focused();
    std::vector<const list_item*> activated;
    b.binding->on_activated = [&](list_item& row) { activated.push_back(&row); };

    QTest::keyClick(&b.view, Qt::Key_Return);
    EXPECT_EQ(activated, std::vector<const list_item*>{&b.list.item(2)})
        << "without a key hook Enter activates";

    std::vector<std::pair<list_key, bool>> keys;
    // From here on the hook takes the keys. Return and the keypad's Enter both arrive as
    // list_key::enter, with Ctrl passed as a separate flag.
    b.binding->on_key = [&](list_key key, bool ctrl) { keys.emplace_back(key, ctrl); };
    QTest::keyClick(&b.view, Qt::Key_Return);
    QTest::keyClick(&b.view, Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClick(&b.view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(keys,
              (std::vector<std::pair<list_key, bool>>{
                  {list_key::enter, false}, {list_key::enter, true}, {list_key::insert, true}}));
    EXPECT_EQ(activated.size(), 1u) << "Enter goes to the key hook alone";
}

TEST(news_list_binding, the_view_may_go_before_the_binding) {
    list_view list;
    news_list_model model(list);
    auto view = std::make_unique<QTreeView>();
    // Declared last, so the binding is destroyed before the model and the list, though after the
    // view, which is freed by hand below.
    news_list_binding binding(model, *view);
    list.add_column("A", 50);
    list.add().set_caption("a");
    view.reset();
    // Each of these calls would normally act on the view: selection, current row, scrolling,
    // column width and contents. With the view gone, the binding must leave it alone while the
    // model keeps following the list.
    list.select(&list.item(0));
    list.item(0).set_focused();
    list.item(0).make_visible();
    list.set_column_width(0, 70);
    list.clear();
    EXPECT_EQ(model.rowCount(), 0);
}
