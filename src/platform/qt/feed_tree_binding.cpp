#include "platform/qt/feed_tree_binding.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <vector>

namespace platform::qt {

feed_tree_binding::feed_tree_binding(feed_tree_model& model, QTreeView& view,
                                     QAbstractItemView::SelectionMode mode)
    : QObject(&view), model_(model), view_(&view) {
    view.setSelectionMode(mode);
    QItemSelectionModel* selection = view.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { view_changed(); });
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { view_changed(); });
    connect(&model_, &feed_tree_model::tree_selection_changed, this, [this] { tree_changed(); });
    // A reset leaves the view with nothing selected while the tree keeps its selection.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { tree_changed(); });
    // The view moves its current item off a removed row on its own.
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { tree_changed(); });
    tree_changed();
}

void feed_tree_binding::view_changed() {
    // While rows come and go the view's indexes may name nodes on their way out; the tree
    // tells its own selection afterwards.
    if (syncing_ || !view_ || model_.changing())
        return;
    std::vector<tree_node*> chosen;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        if (tree_node* node = model_.node_at(index); node && index.column() == 0)
            chosen.push_back(node);
    syncing_ = true;
    model_.tree().set_selection(chosen, model_.node_at(view_->selectionModel()->currentIndex()));
    syncing_ = false;
}

void feed_tree_binding::tree_changed() {
    if (syncing_ || !view_ || model_.changing())
        return;
    QItemSelection selection;
    for (const tree_node* node : model_.tree().selection()) {
        const QModelIndex index = model_.index_of(node);
        selection.select(index, index);
    }
    QItemSelectionModel* view_selection = view_->selectionModel();
    const QModelIndex current = model_.index_of(model_.tree().selected());
    syncing_ = true;
    view_selection->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current.isValid() && view_selection->currentIndex() != current) {
        view_selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        view_->scrollTo(current);
    }
    syncing_ = false;
}

} // namespace platform::qt
