#include "feeds/feed_tree_look.h"

#include "feeds/feed_health.h"

#include "feeds/feed_node.h"

namespace orvik {

item_view_look view_node_look(item_view_kind kind, bool broken, long unread) {
    int image = tree_image::starred_items;
    if (kind == item_view_kind::search)
        image = broken ? tree_image::broken_search : tree_image::saved_search;
    return {{image, image}, unread > 0};
}

namespace {

item_view_look view_look_of(const feed_t& record) {
    return view_node_look(record.starred_view ? item_view_kind::starred : item_view_kind::search,
                          record.search_broken, record.unread);
}

} // namespace

tree_images feed_tree_images(const feed_t& record) {
    if (is_item_view(record))
        return view_look_of(record).images;
    if (is_folder(record)) {
        if (record.expanded == "true")
            return {tree_image::folder_open, tree_image::folder_open_selected};
        return {tree_image::folder_closed, tree_image::folder_closed_selected};
    }
    const int selected =
        is_paused(record) ? tree_image::paused_selected : tree_image::feed_selected;
    switch (record.download_state) {
    case feed_state::idle:
        return {is_paused(record) ? tree_image::paused : tree_image::feed, selected};
    case feed_state::queued:
        return {tree_image::queued, selected};
    case feed_state::downloading:
        return {tree_image::downloading, selected};
    case feed_state::new_items:
        return {tree_image::new_items, selected};
    case feed_state::nothing_new:
        return {tree_image::nothing_new, selected};
    case feed_state::failed:
        // Selecting a failed feed must not hide that it failed.
        return {tree_image::failed, tree_image::failed};
    }
    return {tree_image::feed, selected};
}

platform::node_look feed_node_look(const platform::tree_node& node) {
    platform::node_look look;
    const feed_t* record = record_of(node);
    if (!record)
        return look;
    if (is_item_view(*record)) {
        look.bold = view_look_of(*record).bold;
        look.highlight = node.selected();
        return look;
    }
    const bool folder = is_folder(*record);
    look.bold = folder;
    if (!folder && node.selected()) {
        if (record->download_state == feed_state::failed)
            look.background = platform::red_color;
        else
            look.highlight = true;
        return look;
    }
    if (!folder && shows_paused(*record)) {
        look.text_color = platform::grey_color;
        return look;
    }
    if (record->group_ref && record->group_ref->color > 0)
        look.text_color = record->group_ref->color;
    return look;
}

std::string feed_node_tip(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    if (!record)
        return node.text();
    std::string tip = node.text();
    if (is_saved_search(*record))
        return record->search_broken && !record->status.empty() ? tip + "\n" + record->status : tip;
    if (record->download_state == feed_state::failed && !record->status.empty())
        tip += "\n" + record->status;
    return tip + health_tip(*record);
}

} // namespace orvik
