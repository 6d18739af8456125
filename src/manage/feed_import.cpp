#include "manage/feed_import.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/texts.h"
#include "feeds/feed_node.h"

namespace orvik {

bool feed_import::open(const std::string& path, platform::desktop& desktop) {
    tree_.clear();
    const bool read = list_.load(path);
    if (list_.file_report().how == file_reading::too_deep)
        desktop.message_box(opml2tree::too_deep_notice(path), tr_text("manage", "Ошибка"),
                            platform::message_buttons::ok, platform::message_icon::error);
    list_.fill();
    list_.restore_expanded();
    return read;
}

platform::tree_node* feed_import::insert_selected(feed_list_commands& commands,
                                                  platform::desktop& desktop) {
    platform::tree_node* node = tree_.selected();
    const feed_t* record = node ? record_of(*node) : nullptr;
    if (!record)
        return nullptr;
    desktop.set_clipboard_text("");
    return commands.new_feed_with(decode_entities(record->title.value()),
                                  decode_entities(record->xmlUrl.value()),
                                  decode_entities(record->description.value()));
}

bool feed_import::insert_all(opml2tree& main_list) {
    bool merged = false;
    if (list_.document().find("body") != list_.document().end())
        merged = main_list.import(list_.document());
    if (merged && main_list.tree())
        main_list.tree()->select(main_list.tree()->first());
    tree_.clear();
    list_.document().clear();
    return merged;
}

} // namespace orvik
