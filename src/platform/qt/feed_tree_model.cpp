#include "platform/qt/feed_tree_model.h"

#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <map>
#include <vector>

namespace platform::qt {

namespace {

// Every index the tree's images use.
constexpr int tree_images[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 20, 21, 22, 23, 24};

} // namespace

feed_tree_model::feed_tree_model(tree_view& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    tree_.add_observer(this);
}

feed_tree_model::~feed_tree_model() {
    // The tree must still exist here, or there is nothing to take the observer off.
    tree_.remove_observer(this);
}

tree_node* feed_tree_model::node_at(const QModelIndex& index) const {
    // Null stands for the invalid index, which Qt uses for the top level; index() and rowCount()
    // then turn to the tree's top nodes.
    return index.isValid() ? static_cast<tree_node*>(index.internalPointer()) : nullptr;
}

QModelIndex feed_tree_model::index_of(const tree_node* node) const {
    if (!node)
        return {};
    // The row is the node's position at this moment, so an index kept across a change needs Qt's
    // persistent indexes. The cast lets node_at hand the node back as non-const.
    return createIndex(static_cast<int>(node->index()), 0, const_cast<tree_node*>(node));
}

QModelIndex feed_tree_model::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const tree_node* owner = node_at(parent);
    const size_t count = owner ? owner->child_count() : tree_.top_count();
    if (static_cast<size_t>(row) >= count)
        return {};
    return createIndex(row, 0, owner ? owner->child(row) : tree_.top(row));
}

QModelIndex feed_tree_model::parent(const QModelIndex& child) const {
    const tree_node* node = node_at(child);
    return node ? index_of(node->parent()) : QModelIndex();
}

int feed_tree_model::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const tree_node* owner = node_at(parent);
    return static_cast<int>(owner ? owner->child_count() : tree_.top_count());
}

int feed_tree_model::columnCount(const QModelIndex&) const {
    return 1;
}

bool feed_tree_model::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

// The invalid index takes drops too, so a node can be dropped on the top level.
Qt::ItemFlags feed_tree_model::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QVariant feed_tree_model::data(const QModelIndex& index, int role) const {
    const tree_node* node = node_at(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return to_qt(node->text());
    case Qt::ToolTipRole:
        return to_qt(tip_ ? tip_(*node) : node->text());
    case Qt::DecorationRole: {
        // The picture follows the tree's own selection, not the view's. An image number without a
        // loaded icon gives an empty value and the row is drawn without one.
        const auto found = icons_.find(node->selected() ? node->selected_image() : node->image());
        return found == icons_.end() ? QVariant() : QVariant(found->second);
    }
    case handle_role:
        return QVariant::fromValue<qulonglong>(node->handle());
    case image_role:
        return node->image();
    case selected_image_role:
        return node->selected_image();
    case expanded_role:
        return node->expanded();
    default:
        return look_data(*node, role);
    }
}

// Asks look_ afresh for each of the three roles it serves, so painting one row may call it several
// times. Other roles return before that call.
QVariant feed_tree_model::look_data(const tree_node& node, int role) const {
    if (!look_ ||
        (role != Qt::FontRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole))
        return {};
    const node_look look = look_(node);
    const QPalette palette = QGuiApplication::palette();
    switch (role) {
    case Qt::FontRole: {
        if (!look.bold)
            return {};
        // Carries nothing but the weight, so a delegate that resolves it against the view's font
        // keeps the family and size.
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::ForegroundRole:
        // The highlight outranks a colour of the node's own, here and for the background, so the
        // two system colours stay a matching pair.
        if (look.highlight)
            return palette.color(QPalette::HighlightedText);
        return look.text_color ? QVariant(from_window_color(*look.text_color)) : QVariant();
    default:
        if (look.highlight)
            return palette.color(QPalette::Highlight);
        return look.background ? QVariant(from_window_color(*look.background)) : QVariant();
    }
}

void feed_tree_model::update_begun() {
    beginResetModel();
    resetting_ = true;
}

// Views forget their open nodes on a reset; they learn them again from here.
void feed_tree_model::update_ended() {
    // Cleared before the reset ends, so changes to the tree made by slots of modelReset are
    // reported again.
    resetting_ = false;
    endResetModel();
    tree_.for_each([this](tree_node& node) {
        if (node.expanded())
            emit expanded_changed(index_of(&node), true);
    });
}

void feed_tree_model::node_inserting(tree_node* parent, size_t index) {
    if (resetting_)
        return;
    changing_ = true;
    // Qt wants the first and last new row, counted before the insertion: one node going in at 2 is
    // announced as 2 to 2.
    beginInsertRows(index_of(parent), static_cast<int>(index), static_cast<int>(index));
}

void feed_tree_model::node_inserted(tree_node&) {
    if (resetting_)
        return;
    changing_ = false;
    endInsertRows();
}

void feed_tree_model::node_removing(tree_node& node) {
    if (resetting_)
        return;
    // Set before beginRemoveRows, whose signal makes the view move its current item; the binding
    // must not write that move into the tree.
    changing_ = true;
    // The node still stands in its place, so its position and parent can be read now but not in
    // node_removed.
    const int row = static_cast<int>(node.index());
    beginRemoveRows(index_of(node.parent()), row, row);
}

void feed_tree_model::node_removed(tree_node*, size_t) {
    if (resetting_)
        return;
    // Cleared before endRemoveRows, because the binding answers rowsRemoved by restoring the
    // tree's selection and does nothing while changing() holds.
    changing_ = false;
    endRemoveRows();
}

void feed_tree_model::node_moving(tree_node& node, tree_node* new_parent, size_t index) {
    if (resetting_)
        return;
    changing_ = true;
    const int row = static_cast<int>(node.index());
    // Qt counts the target row with the node still in its old place: moving row 1 to 4 under the
    // same parent leaves it at 3. The index is passed on as it is, so the tree must count the same
    // way. Qt answers false for a move to the node's own place or into its own branch.
    moving_ = beginMoveRows(index_of(node.parent()), row, row, index_of(new_parent),
                            static_cast<int>(index));
    if (!moving_) // a move Qt cannot express as one: tell the views to start over
        beginResetModel();
}

void feed_tree_model::node_moved(tree_node&) {
    if (resetting_)
        return;
    changing_ = false;
    // Must end what node_moving began, a move or a reset; moving_ remembers which.
    if (moving_)
        endMoveRows();
    else
        endResetModel();
    moving_ = false;
}

// Persistent indexes are remembered by node and given their new rows afterwards.
void feed_tree_model::layout_changing() {
    if (resetting_)
        return;
    changing_ = true;
    emit layoutAboutToBeChanged();
    // Taken after the signal, since views may make further persistent indexes in answer to it, and
    // those need new rows too.
    layout_before_ = persistentIndexList();
    layout_nodes_.clear();
    for (const QModelIndex& index : layout_before_)
        layout_nodes_.push_back(node_at(index));
}

void feed_tree_model::layout_changed() {
    if (resetting_)
        return;
    QModelIndexList after;
    // Keeps the order of layout_before_, as Qt pairs the two lists entry by entry. A node sorted
    // from row 4 to row 0 gets a new index with row 0 and the same pointer.
    for (tree_node* node : layout_nodes_)
        after.push_back(index_of(node));
    // Has to come before layoutChanged, when views start using their persistent indexes again.
    changePersistentIndexList(layout_before_, after);
    layout_before_.clear();
    layout_nodes_.clear();
    changing_ = false;
    emit layoutChanged();
}

void feed_tree_model::tree_clearing() {
    if (resetting_)
        return;
    changing_ = true;
    // A reset spares announcing the nodes one by one.
    beginResetModel();
}

void feed_tree_model::tree_cleared() {
    if (resetting_)
        return;
    changing_ = false;
    endResetModel();
}

void feed_tree_model::node_changed(tree_node& node, node_change what) {
    if (resetting_)
        return;
    if (what == node_change::expanded) {
        const QModelIndex index = index_of(&node);
        emit dataChanged(index, index);
        emit expanded_changed(index, node.expanded());
        return;
    }
    // A refresh changes a feed and its folders' captions many times a turn, and the view
    // measures its rows again at each notice: the turn's changes go out together at its end.
    changed_.push_back(node.handle());
    if (!announcing_) {
        announcing_ = true;
        QMetaObject::invokeMethod(
            this, [this] { announce_changes(); }, Qt::QueuedConnection);
    }
}

// One notice a parent, over its rows from the first changed to the last.
void feed_tree_model::announce_changes() {
    announcing_ = false;
    std::vector<node_handle> changed;
    changed.swap(changed_);
    std::map<QPersistentModelIndex, std::pair<int, int>> rows;
    for (const node_handle handle : changed) {
        const tree_node* node = tree_.find(handle);
        if (!node)
            continue;
        const QModelIndex index = index_of(node);
        const auto [at, added] = rows.try_emplace(index.parent(), index.row(), index.row());
        if (!added) {
            at->second.first = std::min(at->second.first, index.row());
            at->second.second = std::max(at->second.second, index.row());
        }
    }
    for (const auto& [parent, span] : rows)
        emit dataChanged(index(span.first, 0, parent), index(span.second, 0, parent));
}

void feed_tree_model::selection_changed() {
    // Sent without a look at resetting_; the binding checks changing() itself before it touches
    // the view.
    emit tree_selection_changed();
}

std::map<int, QIcon> load_tree_icons(const QString& directory) {
    std::map<int, QIcon> icons;
    for (const int image : tree_images) {
        // The directory must end with a separator, as the name is simply appended: "icons/" and 11
        // give "icons/tree-11.svg". Images without a file are left out of the map, which data()
        // allows for.
        const QString path = directory + QStringLiteral("tree-%1.svg").arg(image);
        if (QFile::exists(path))
            icons.emplace(image, QIcon(path));
    }
    return icons;
}

} // namespace platform::qt
