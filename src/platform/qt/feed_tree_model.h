#pragma once
// The Qt face of a tree_view: a one-column item model whose indexes point at our nodes
// and which forwards every change notice of the tree. The tree stays the data; the model
// holds nothing but the icons. A batch of the tree (begin/end update) becomes one model
// reset, so filling thousands of nodes costs the view one rebuild.

#include "platform/node_look.h"
#include "platform/tree_view.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::qt {

class feed_tree_model : public QAbstractItemModel, private tree_observer {
    Q_OBJECT

public:
    enum role {
        handle_role = Qt::UserRole + 1, // the node's handle (qulonglong)
        image_role,
        selected_image_role,
        expanded_role,
    };
    using look_function = std::function<node_look(const tree_node&)>;
    using tip_function = std::function<std::string(const tree_node&)>;

    // Observes `tree` until destroyed; the tree must outlive the model.
    explicit feed_tree_model(tree_view& tree, QObject* parent = nullptr);
    ~feed_tree_model() override;

    // The drawing rules (fonts and colours) of the nodes; none by default.
    void set_look(look_function look) { look_ = std::move(look); }
    // The tool tips of the nodes; the node's text by default.
    void set_tip(tip_function tip) { tip_ = std::move(tip); }
    // Icons by image index; a node shows its image, its selected image while selected.
    void set_icons(std::map<int, QIcon> icons) { icons_ = std::move(icons); }

    tree_view& tree() const { return tree_; }
    // Between the two notices of a change of the tree's shape: the views' indexes may name
    // nodes that are going.
    bool changing() const { return resetting_ || changing_; }
    tree_node* node_at(const QModelIndex& index) const;
    QModelIndex index_of(const tree_node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

signals:
    // A node was opened or closed in the tree; the view follows.
    void expanded_changed(const QModelIndex& index, bool expanded);
    // The tree's selection or current node changed.
    void tree_selection_changed();

private:
    void update_begun() override;
    void update_ended() override;
    void node_inserting(tree_node* parent, size_t index) override;
    void node_inserted(tree_node& node) override;
    void node_removing(tree_node& node) override;
    void node_removed(tree_node* parent, size_t index) override;
    void node_moving(tree_node& node, tree_node* new_parent, size_t index) override;
    void node_moved(tree_node& node) override;
    void layout_changing() override;
    void layout_changed() override;
    void tree_clearing() override;
    void tree_cleared() override;
    void node_changed(tree_node& node, node_change what) override;
    void selection_changed() override;

    QVariant look_data(const tree_node& node, int role) const;
    void announce_changes();

    tree_view& tree_;
    look_function look_;
    tip_function tip_;
    std::map<int, QIcon> icons_;
    bool resetting_ = false;
    bool changing_ = false;
    bool moving_ = false;
    QModelIndexList layout_before_;
    std::vector<tree_node*> layout_nodes_;
    // Nodes changed this turn, announced at its end.
    std::vector<node_handle> changed_;
    bool announcing_ = false;
};

// The program's tree icons, "tree-<image>.svg" for every image index in `directory`
// (a path or a resource prefix ending in "/"); indexes without a file are left out.
std::map<int, QIcon> load_tree_icons(const QString& directory);

} // namespace platform::qt
