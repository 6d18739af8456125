#include "feeds/feed_tree_look.h"

#include "feeds/feed_node.h"

namespace orvik {

platform::node_look feed_node_look(const platform::tree_node& node) {
    platform::node_look look;
    const feed_t* record = record_of(node);
    if (!record)
        return look;
    const bool folder = is_folder_node(node);
    look.bold = folder;
    if (!folder && node.selected()) {
        if (node.image() == tree_image::failed)
            look.background = platform::red_color;
        else
            look.highlight = true;
        return look;
    }
    if (!folder && node.image() == tree_image::paused) {
        look.text_color = platform::grey_color;
        return look;
    }
    if (record->group_ref && record->group_ref->color > 0)
        look.text_color = record->group_ref->color;
    return look;
}

} // namespace orvik
