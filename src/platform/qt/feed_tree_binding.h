#pragma once
// Keeps a QTreeView showing a feed_tree_model in step with the tree's selection, both
// ways: the user picks one node, or several with Ctrl and Shift, and the tree holds them;
// the program selects in the tree and the view follows. Main thread only.
//
// Usage (the model outlives the binding):
//     feed_tree_binding binding(model, *view, QAbstractItemView::ExtendedSelection);
// Program code then works on the tree only (select, add_to_selection, set_selection).

#include "platform/qt/feed_tree_model.h"

#include <QAbstractItemView>
#include <QObject>
#include <QPointer>

class QTreeView;

namespace platform::qt {

class feed_tree_binding : public QObject {
    Q_OBJECT

public:
    // Sets the view's selection mode and brings the view in step with the tree.
    feed_tree_binding(feed_tree_model& model, QTreeView& view,
                      QAbstractItemView::SelectionMode mode);

private:
    // The view's selection and current item into the tree, with one notice.
    void view_changed();
    // The tree's selection and current node into the view.
    void tree_changed();

    feed_tree_model& model_;
    QPointer<QTreeView> view_;
    bool syncing_ = false;
};

} // namespace platform::qt
