#include "feeds/feed_node.h"

#include "content/entities.h"
#include "feeds/feed_status.h"
#include "feeds/feed_tree_look.h"
#include "platform/tree_view.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvik {

feed_t* record_of(const platform::tree_node& node) {
    return node.data_as<feed_t>();
}

bool is_folder_node(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    return record && is_folder(*record);
}

bool shows_paused(const feed_t& record) {
    return is_paused(record) && record.download_state == feed_state::idle;
}

bool is_idle_feed_node(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    if (!record || is_folder(*record) || shows_paused(*record))
        return false;
    return record->download_state != feed_state::queued &&
           record->download_state != feed_state::downloading;
}

namespace {

// Unread is capped at the count, so 5 items with 8 unread give " [5/5]". An unread of zero or -1
// leaves the second number out, and a count of zero or less leaves the caption bare.
std::string counted(std::string caption, long count, long unread) {
    if (count <= 0)
        return caption;
    caption += " [" + std::to_string(count);
    if (unread > 0)
        caption += "/" + std::to_string(std::min(unread, count));
    return caption + "]";
}

// The count is kept as text. atol gives 0 for text that does not begin with a number, and a
// negative one is raised to 0, so neither can lower a folder's sum.
long count_of(const feed_t& record) {
    return record.count.is_set() ? std::max(0L, std::atol(record.count.value().c_str())) : 0;
}

// Takes a folder's sums from its children; true when they changed.
bool sum_children(const platform::tree_node& folder, feed_t& record) {
    long count = 0, unread = 0;
    bool known = false;
    for (size_t i = 0; i < folder.child_count(); ++i) {
        const feed_t* child = record_of(*folder.child(i));
        // A view's items are those of feeds counted where they are.
        if (!child || is_item_view(*child))
            continue;
        if (is_folder(*child)) {
            count += child->folder_count;
        } else {
            count += count_of(*child);
        }
        if (child->unread >= 0) {
            known = true;
            unread += child->unread;
        }
    }
    const long new_unread = known ? unread : -1;
    if (count == record.folder_count && new_unread == record.unread)
        return false;
    record.folder_count = count;
    record.unread = new_unread;
    return true;
}

} // namespace

std::string node_caption(feed_t& record, bool counters) {
    std::string caption = decode_entities(record.title.value());
    if (is_folder(record))
        return counted(std::move(caption), record.folder_count, record.unread);
    if (!record.count.is_set()) {
        record.count = "0";
        return caption;
    }
    // Remembered so that the refresh functions can pass the same choice back in as `counters`.
    record.marked = counters;
    const std::string& count = record.count.value();
    if (std::atol(count.c_str()) <= 0)
        return caption;
    if (record.unread >= 0)
        return counted(std::move(caption), count_of(record), record.unread);
    if (!counters)
        return caption + " [" + count + "]";
    // The first caption with counters presents the whole count as new. With a count of 12 this
    // call returns " [12/12]" and stores "0", so the next call returns " [12]".
    if (!record.countUpdated.is_set()) {
        record.countUpdated = "0";
        return caption + " [" + count + "/" + count + "]";
    }
    if (record.countUpdated.value() == "0")
        return caption + " [" + count + "]";
    return caption + " [" + count + "/" + record.countUpdated.value() + "]";
}

void refresh_folder_counts(platform::tree_node& node) {
    for (platform::tree_node* folder = node.parent(); folder; folder = folder->parent()) {
        feed_t* record = record_of(*folder);
        // A folder whose sums stayed the same adds the same numbers to its own parent, so the
        // climb can end there.
        if (!record || !is_folder(*record) || !sum_children(*folder, *record))
            return;
        folder->set_text(node_caption(*record, record->marked));
    }
}

void refresh_all_counts(platform::tree_view& tree) {
    // Children before their folders: the depth-first order reversed.
    std::vector<platform::tree_node*> nodes;
    tree.for_each([&](platform::tree_node& node) { nodes.push_back(&node); });
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        feed_t* record = record_of(**node);
        if (!record)
            continue;
        if (is_folder(*record) && !is_item_view(*record))
            sum_children(**node, *record);
        std::string caption = node_caption(*record, record->marked);
        if (caption != (*node)->text())
            (*node)->set_text(std::move(caption));
    }
}

long unread_total(const platform::tree_view& tree) {
    long total = 0;
    tree.for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        // A folder's unread is already the sum of its feeds and would be counted twice. The test
        // for more than zero also passes over unknown counts of -1.
        if (record && !is_folder(*record) && record->unread > 0)
            total += record->unread;
    });
    return total;
}

void apply_image(platform::tree_node& node) {
    if (const feed_t* record = record_of(node)) {
        const tree_images images = feed_tree_images(*record);
        node.set_images(images.image, images.selected_image);
    }
}

void set_node_open(platform::tree_node& node, bool expanded) {
    node.set_expanded(expanded);
    if (feed_t* record = record_of(node)) {
        // Stored before apply_image, which picks a folder's image by comparing this text with
        // "true".
        record->expanded = std::string(expanded ? "true" : "false");
        apply_image(node);
    }
}

void set_feed_state(platform::tree_node& node, feed_state state) {
    if (feed_t* record = record_of(node)) {
        record->download_state = state;
        // The list keeps the last outcome's failure across a restart; a success clears it.
        if (state == feed_state::failed && !record->status.empty()) {
            // The list keeps the Russian text it always kept, and beside it the code.
            const std::string russian = russian_status_text(record->status_code);
            record->lastFailure = escape_xml(russian.empty() ? record->status : russian);
            if (russian.empty())
                record->lastFailureCode.reset();
            else
                record->lastFailureCode = record->status_code;
        } else if (state == feed_state::new_items || state == feed_state::nothing_new) {
            record->lastFailure.reset();
            record->lastFailureCode.reset();
        }
        apply_image(node);
    }
}

feed_state feed_state_of(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    return record ? record->download_state : feed_state::idle;
}

} // namespace orvik
