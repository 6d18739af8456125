#pragma once
// Steps the window tests take as a person would: the window shown and active, a click on a
// top-level node of the tree or on a row's image; and the small feed they read.

#include "app/main_form.h"
#include "platform/tree_node.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <string>

namespace gui_test {

// A feed named `name` of three items, "NAME story 1" to 3, linked to http://127.0.0.1:1/NAMEn.
inline std::string three_item_feed(const std::string& name) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>" +
                       name + "</title><link>http://127.0.0.1:1/</link>";
    for (int i = 1; i <= 3; ++i)
        text += "<item><title>" + name + " story " + std::to_string(i) +
                "</title><link>http://127.0.0.1:1/" + name + std::to_string(i) + "</link></item>";
    return text + "</channel></rss>";
}

// Shown at 1000x700, selections followed at once, and active; false when it did not become so.
inline bool show_ready(orvik::TMainForm& form) {
    form.set_selection_delay(0);
    form.resize(1000, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form);
}

// A click on a node of the tree's top level.
inline void click_node(orvik::TMainForm& form, const platform::tree_node& node) {
    QTreeView& view = *form.tree_widget();
    const QRect place = view.visualRect(view.model()->index(static_cast<int>(node.index()), 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, place.center());
}

// A click on the image of the news list's row.
inline void click_row_image(orvik::TMainForm& form, int row) {
    QTreeView& view = *form.list_widget();
    const QRect place = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(place.left() + 6, place.center().y()));
}

} // namespace gui_test
