/*
 * Checks a tree of nodes: its shape, handles, payload ownership, selection, expansion and batches,
 * with the notices that changes send. Many tests start from one small sample tree, whose node
 * references stay usable while other nodes are added, moved or removed. Shapes are compared as
 * bracketed text, and notices as logged lines that name nodes by their text. The observer is
 * attached after the setup, so its log covers just the operations under test. Change kinds are
 * logged by number, so the expected strings depend on those values.
 */
#include "platform/tree_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using platform::node_change;
using platform::tree_node;
using platform::tree_view;

namespace {

// Writes every notice as a short line, naming nodes by their text.
class recorder : public platform::tree_observer {
public:
    std::vector<std::string> log;

    static std::string name(const tree_node* n) { return n ? n->text() : "top"; }
    void update_begun() override { log.push_back("begin"); }
    void update_ended() override { log.push_back("end"); }
    // No node is handed over yet, so the log shows its future place as parent and index;
    // node_removed works the same way because the node is gone by then.
    void node_inserting(tree_node* parent, size_t index) override {
        log.push_back("inserting " + name(parent) + " " + std::to_string(index));
    }
    void node_inserted(tree_node& n) override { log.push_back("inserted " + n.text()); }
    void node_removing(tree_node& n) override { log.push_back("removing " + n.text()); }
    void node_removed(tree_node* parent, size_t index) override {
        log.push_back("removed " + name(parent) + " " + std::to_string(index));
    }
    void node_moving(tree_node& n, tree_node* parent, size_t index) override {
        log.push_back("moving " + n.text() + " " + name(parent) + " " + std::to_string(index));
    }
    void node_moved(tree_node& n) override { log.push_back("moved " + n.text()); }
    void layout_changing() override { log.push_back("layout changing"); }
    void layout_changed() override { log.push_back("layout changed"); }
    void tree_clearing() override { log.push_back("clearing"); }
    void tree_cleared() override { log.push_back("cleared"); }
    void node_changed(tree_node& n, node_change what) override {
        log.push_back("changed " + n.text() + " " + std::to_string(static_cast<unsigned>(what)));
    }
    void selection_changed() override { log.push_back("selection"); }
};

// Counts live payloads, so that tests see when the tree deletes them.
struct counted : platform::node_data {
    static inline int alive = 0;
    counted() { ++alive; }
    // Runs when a node's payload is deleted through its base class; override makes the compiler
    // demand a virtual destructor in node_data.
    ~counted() override { --alive; }
};

// Texts in depth-first order, with children in brackets: "A(a1 a2) B".
std::string shape(const tree_view& tree) {
    std::string out;
    // A lambda cannot call itself by name, so it receives itself as an argument, and the written
    // return type is needed because the call occurs inside its own body. The recursion goes one
    // call deeper per tree level, so it suits small trees.
    auto write = [&](auto&& self, const tree_node& n) -> void {
        out += n.text();
        if (n.has_children()) {
            out += '(';
            for (size_t i = 0; i < n.child_count(); ++i) {
                if (i)
                    out += ' ';
                self(self, *n.child(i));
            }
            out += ')';
        }
    };
    for (size_t i = 0; i < tree.top_count(); ++i) {
        if (i)
            out += ' ';
        write(write, *tree.top(i));
    }
    return out;
}

// A: a1 a2(x); B
struct sample_tree {
    // Must stay the first member: the references below are initialised in declaration order, and
    // each needs the tree, and sometimes an earlier node, to exist.
    tree_view tree;
    tree_node& a = tree.add(nullptr, "A");
    tree_node& a1 = tree.add(&a, "a1");
    tree_node& a2 = tree.add(&a, "a2");
    tree_node& x = tree.add(&a2, "x");
    tree_node& b = tree.add(nullptr, "B");
};

} // namespace

TEST(tree_view, keeps_children_in_order_and_walks_depth_first) {
    sample_tree t;
    t.tree.insert(nullptr, 1, "M");
    t.tree.insert(&t.a, 0, "a0");
    EXPECT_EQ(shape(t.tree), "A(a0 a1 a2(x)) M B");
    std::string walk;
    // The walk goes to the first child, then the next sibling, then back up to an ancestor's
    // sibling: after x it climbs past a2 and A to M.
    for (tree_node* n = t.tree.first(); n; n = n->next())
        walk += n->text() + ",";
    EXPECT_EQ(walk, "A,a0,a1,a2,x,M,B,");
    EXPECT_EQ(t.tree.size(), 7u);
    EXPECT_EQ(t.x.parent(), &t.a2);
    EXPECT_EQ(t.a.parent(), nullptr);
    EXPECT_EQ(t.x.level(), 2);
    EXPECT_EQ(t.a2.index(), 2u);
    EXPECT_EQ(t.a2.next_sibling(), nullptr);
    EXPECT_EQ(t.a2.prev_sibling(), &t.a1);
    EXPECT_TRUE(t.x.is_below(&t.a));
    EXPECT_FALSE(t.a.is_below(&t.x));
}

TEST(tree_view, absolute_positions_follow_every_change_of_shape) {
    sample_tree t;
    // Positions count nodes in depth-first order from 0: A, a1, a2, x, B. They are read again
    // between changes, so a numbering kept from an earlier read must not outlive a change.
    EXPECT_EQ(t.x.absolute_index(), 3u);
    EXPECT_EQ(t.b.absolute_index(), 4u);
    t.tree.insert(nullptr, 0, "first");
    EXPECT_EQ(t.b.absolute_index(), 5u);
    t.tree.remove(t.a1);
    EXPECT_EQ(t.x.absolute_index(), 3u);
    t.tree.move(t.b, nullptr, 0);
    EXPECT_EQ(t.b.absolute_index(), 0u);
    for (size_t i = 0; i < t.tree.size(); ++i)
        EXPECT_EQ(t.tree.node_at(i)->absolute_index(), i);
    EXPECT_EQ(t.tree.node_at(t.tree.size()), nullptr);
}

TEST(tree_view, handles_are_unique_and_never_reused) {
    tree_view tree;
    tree_view other;
    tree_node& a = tree.add(nullptr, "A");
    // Only the number is kept, since the node itself is deleted below.
    const auto gone = tree.add(nullptr, "gone").handle();
    tree_node& o = other.add(nullptr, "O");
    EXPECT_NE(a.handle(), 0u);
    EXPECT_NE(a.handle(), o.handle());
    EXPECT_EQ(tree.find(a.handle()), &a);
    EXPECT_EQ(tree.find(o.handle()), nullptr);
    tree.remove(*tree.find(gone));
    EXPECT_EQ(tree.find(gone), nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_NE(tree.add(nullptr, "n").handle(), gone);
    const auto cleared = a.handle();
    tree.clear();
    EXPECT_EQ(tree.find(cleared), nullptr);
    EXPECT_EQ(tree.size(), 0u);
}

TEST(tree_view, payloads_die_with_their_nodes) {
    counted::alive = 0;
    {
        tree_view tree;
        tree_node& folder = tree.add(nullptr, "F", std::make_unique<counted>());
        tree.add(&folder, "f", std::make_unique<counted>());
        tree_node& keep = tree.add(nullptr, "K", std::make_unique<counted>());
        EXPECT_EQ(counted::alive, 3);
        EXPECT_NE(keep.data_as<counted>(), nullptr);
        tree.remove(folder);
        EXPECT_EQ(counted::alive, 1);
        // Ownership passes to the caller, leaving the node without a payload. It is handed back
        // through set_data, so the tree's destructor has to free it.
        auto taken = keep.take_data();
        EXPECT_EQ(keep.data(), nullptr);
        keep.set_data(std::move(taken));
        tree.add(nullptr, "L", std::make_unique<counted>());
    }
    EXPECT_EQ(counted::alive, 0);
}

TEST(tree_view, structural_changes_are_announced_before_and_after) {
    sample_tree t;
    recorder r;
    t.tree.add_observer(&r);
    t.tree.add(&t.a, "a3");
    t.tree.remove(t.a2);
    t.tree.move(t.b, &t.a, 1);
    t.tree.clear();
    // Removing a2 takes x with it under one pair of notices, and clearing names no nodes at all. B
    // lands at 1, between a1 and a3.
    EXPECT_EQ(r.log, (std::vector<std::string>{"inserting A 2", "inserted a3", "removing a2",
                                               "removed A 1", "moving B A 1", "moved B", "clearing",
                                               "cleared"}));
}

TEST(tree_view, changes_of_nodes_are_reported_once_and_only_when_real) {
    sample_tree t;
    recorder r;
    t.tree.add_observer(&r);
    t.a1.set_text("a1");
    t.a1.set_text("one");
    t.a1.set_images(1, 0);
    t.a1.set_images(1, 0);
    t.a1.set_image(3);
    t.a1.set_state_image(2);
    t.a.set_expanded(true);
    t.a.set_expanded(true);
    // Both images and the state image share the value 2; setting a value that already holds logs
    // nothing.
    EXPECT_EQ(r.log, (std::vector<std::string>{"changed one 1", "changed one 2", "changed one 2",
                                               "changed one 2", "changed A 4"}));
    EXPECT_EQ(t.a1.image(), 3);
    EXPECT_EQ(t.a1.selected_image(), 0);
}

TEST(tree_view, moves_follow_the_index_before_removal) {
    struct move_case {
        const char* what;
        int parent; // -1 top level, 0 A, 1 a2
        size_t index;
        bool result;
        const char* shape;
    };
    // The index counts the children before the node is taken out. Moving a1 to 2 in A means after
    // a2, which is position 1 once a1 has left; index 1 names the place it already has, and that
    // still returns true. An index past the end, such as 99, means last.
    const move_case cases[] = {
        {"a1", -1, 0, true, "a1 A(a2(x)) B"},
        {"a1", 0, 2, true, "A(a2(x) a1) B"},
        {"a1", 0, 1, true, "A(a1 a2(x)) B"}, // already there
        {"B", 0, 0, true, "A(B a1 a2(x))"},
        {"A", 1, 0, false, "A(a1 a2(x)) B"}, // into its own subtree
        {"A", 0, 0, false, "A(a1 a2(x)) B"}, // into itself
        {"a2", -1, 99, true, "A(a1) B a2(x)"},
        {"B", -1, 0, true, "B A(a1 a2(x))"},
    };
    for (const auto& c : cases) {
        sample_tree t;
        tree_node* parents[] = {&t.a, &t.a2};
        tree_node* node = nullptr;
        t.tree.for_each([&](tree_node& n) {
            if (n.text() == c.what)
                node = &n;
        });
        EXPECT_EQ(t.tree.move(*node, c.parent < 0 ? nullptr : parents[c.parent], c.index), c.result)
            << c.what;
        EXPECT_EQ(shape(t.tree), c.shape) << c.what << " to " << c.parent;
        EXPECT_EQ(t.tree.find(node->handle()), node);
    }
}

TEST(tree_view, selection_keeps_order_and_current_node) {
    sample_tree t;
    recorder r;
    t.tree.add_observer(&r);
    t.tree.select(&t.a1);
    EXPECT_EQ(t.tree.selected(), &t.a1);
    t.tree.add_to_selection(t.b);
    t.tree.add_to_selection(t.x);
    EXPECT_EQ(t.tree.selection(), (std::vector<tree_node*>{&t.a1, &t.b, &t.x}));
    EXPECT_TRUE(t.b.selected());
    t.tree.deselect(t.x);
    // x was the current node; without it the current one falls back to the last still selected.
    EXPECT_EQ(t.tree.selected(), &t.b);
    t.tree.select(&t.a);
    EXPECT_EQ(t.tree.selection(), (std::vector<tree_node*>{&t.a}));
    EXPECT_FALSE(t.a1.selected());
    r.log.clear();
    t.tree.select(&t.a);
    EXPECT_TRUE(r.log.empty());
    t.tree.clear_selection();
    EXPECT_EQ(t.tree.selected(), nullptr);
    EXPECT_EQ(r.log, (std::vector<std::string>{"changed A 8", "selection"}));
}

// The view's whole selection comes in at once: one notice, the earlier order kept.
TEST(tree_view, a_whole_selection_is_set_with_one_notice) {
    sample_tree t;
    t.tree.select(&t.b);
    t.tree.add_to_selection(t.a1);
    recorder r;
    t.tree.add_observer(&r);
    t.tree.set_selection({&t.x, &t.a1, &t.b}, &t.x);
    // b and a1 were selected before and stay in that order; x is new and goes last, whatever the
    // order of the argument.
    EXPECT_EQ(t.tree.selection(), (std::vector<tree_node*>{&t.b, &t.a1, &t.x}));
    EXPECT_EQ(t.tree.selected(), &t.x);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "selection"), 1);

    // A current node outside the selection (Ctrl+click took it out) gives way to the last.
    t.tree.set_selection({&t.b, &t.x}, &t.a1);
    EXPECT_EQ(t.tree.selection(), (std::vector<tree_node*>{&t.b, &t.x}));
    EXPECT_FALSE(t.a1.selected());
    EXPECT_EQ(t.tree.selected(), &t.x);

    r.log.clear();
    // The same nodes in another order, with the same current node, count as no change.
    t.tree.set_selection({&t.x, &t.b}, &t.x);
    EXPECT_TRUE(r.log.empty()) << "nothing changed";
    t.tree.set_selection({}, &t.b);
    EXPECT_EQ(t.tree.selected(), nullptr);
    EXPECT_TRUE(t.tree.selection().empty());
}

TEST(tree_view, selection_roots_leave_out_nodes_below_other_selected_ones) {
    sample_tree t;
    t.tree.set_selection({&t.x, &t.b, &t.a, &t.a1}, nullptr);
    // x lies two levels below A and a1 one level, so both drop out although a2 is not selected.
    // The result keeps selection order, not tree order.
    EXPECT_EQ(t.tree.selection_roots(), (std::vector<tree_node*>{&t.b, &t.a}));
    t.tree.set_selection({&t.x, &t.a1}, nullptr);
    EXPECT_EQ(t.tree.selection_roots(), (std::vector<tree_node*>{&t.x, &t.a1}));
}

TEST(tree_view, removed_nodes_leave_the_selection) {
    sample_tree t;
    t.tree.select(&t.b);
    t.tree.add_to_selection(t.x);
    t.tree.add_to_selection(t.a1);
    recorder r;
    t.tree.add_observer(&r);
    // A is not selected itself, but a1 and x below it are and must leave the selection. a1 was
    // current, so b takes over.
    t.tree.remove(t.a);
    EXPECT_EQ(t.tree.selection(), (std::vector<tree_node*>{&t.b}));
    EXPECT_EQ(t.tree.selected(), &t.b);
    EXPECT_EQ(r.log.back(), "selection");
    t.tree.remove(t.b);
    EXPECT_EQ(t.tree.selected(), nullptr);
    EXPECT_TRUE(t.tree.selection().empty());
}

TEST(tree_view, opening_reaches_ancestors_or_whole_subtrees) {
    sample_tree t;
    t.x.make_visible();
    EXPECT_TRUE(t.a.expanded());
    EXPECT_TRUE(t.a2.expanded());
    EXPECT_FALSE(t.b.expanded());
    t.a.expand_all(false);
    EXPECT_FALSE(t.a.expanded());
    EXPECT_FALSE(t.a2.expanded());
    EXPECT_FALSE(t.x.expanded());
    // Opening a subtree marks even the leaf x as expanded but leaves the parent A closed, unlike
    // make_visible, which opens ancestors.
    t.a2.expand_all(true);
    EXPECT_TRUE(t.x.expanded());
    EXPECT_FALSE(t.a.expanded());
    EXPECT_FALSE(t.b.expanded());
}

TEST(tree_view, only_the_outermost_batch_is_reported) {
    tree_view tree;
    recorder r;
    tree.add_observer(&r);
    {
        platform::tree_update outer(tree);
        tree.begin_update();
        EXPECT_TRUE(tree.updating());
        tree.end_update();
        tree.add(nullptr, "n");
    }
    EXPECT_FALSE(tree.updating());
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "inserting top 0", "inserted n", "end"}));
}

TEST(tree_view, sorting_orders_every_level_stably) {
    tree_view tree;
    tree_node& b = tree.add(nullptr, "b");
    tree.add(&b, "z");
    tree.add(&b, "y");
    tree.add(nullptr, "a");
    tree.add(nullptr, "b");
    recorder r;
    tree.add_observer(&r);
    // The comparison answers whether l goes before r. The b with children came first and stays
    // ahead of the other b; its own children are sorted too, under a single pair of layout
    // notices.
    tree.sort([](const tree_node& l, const tree_node& r) { return l.text() < r.text(); });
    EXPECT_EQ(shape(tree), "a b(y z) b");
    EXPECT_EQ(r.log, (std::vector<std::string>{"layout changing", "layout changed"}));
    EXPECT_EQ(b.index(), 1u);
    EXPECT_EQ(tree.node_at(3)->text(), "z");
}

TEST(tree_view, very_deep_trees_are_walked_and_freed_without_recursion) {
    tree_view tree;
    tree_node* n = nullptr;
    for (int i = 0; i < 100000; ++i)
        n = &tree.add(n, "d");
    EXPECT_EQ(n->absolute_index(), 99999u);
    tree_node* top = tree.first();
    top->expand_all(true);
    EXPECT_TRUE(n->expanded());
    tree.remove(*top);
    EXPECT_TRUE(tree.empty());
    // The old n points at a freed node, so the first round starts from null. This second chain is
    // left in place for the tree's destructor, which then has to free the same depth.
    for (int i = 0; i < 100000; ++i)
        n = &tree.add(i ? n : nullptr, "d");
}
