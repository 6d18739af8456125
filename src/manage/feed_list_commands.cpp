#include "manage/feed_list_commands.h"

#include "content/addresses.h"
#include "content/ansi.h"
#include "content/entities.h"
#include "content/texts.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "feeds/pause_toggle.h"
#include "items/item_store.h"
#include "manage/move_node.h"
#include "reading/reading_marks.h"
#include "view/highlight_feeds.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace orvik {

namespace {

const std::vector<platform::file_filter>& feed_list_filters() {
    static const std::vector<platform::file_filter> filters = {
        {"*.opml", "*.opml"}, {"*.xml", "*.xml"}, {"*.*", "*"}};
    return filters;
}

// A folder a feed can go into: not a node listing other feeds' items.
bool holds_feeds(const platform::tree_node& node) {
    return is_folder_node(node) && !is_item_view(*record_of(node));
}

std::string folder_title(const platform::tree_node& node) {
    const feed_t* record = record_of(node);
    return record ? decode_entities(record->title.value()) : std::string();
}

bool starts_with_address(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

feed_list_commands::feed_list_commands(feed_list_parts parts) : parts_(std::move(parts)) {
    clear_feed_fields();
}

// The dialog is reused, so every command starts from a form that holds nothing of the
// feed shown before: a login or schedule left over would be stored with the next feed.
void feed_list_commands::clear_feed_fields() {
    form_.title.clear();
    form_.address.clear();
    form_.description.clear();
    form_.auto_update = false;
    form_.days = form_.hours = form_.minutes = "0";
    form_.last_update = tr_text("manage", "неизвестно");
    form_.user.clear();
    form_.password.clear();
    form_.keep = {};
}

void feed_list_commands::status(int panel, const std::string& text) {
    if (parts_.status)
        parts_.status(panel, text);
}

platform::tree_node* feed_list_commands::new_feed() {
    clear_feed_fields();
    form_.caption = tr_text("manage", "Новый канал");
    const std::string clipboard = trimmed(parts_.desktop->clipboard_text());
    if (starts_with_address(clipboard) && clipboard.find('\n') == std::string::npos)
        form_.address = clipboard;
    form_.look_up = true;
    platform::tree_node* added = insert_via_dialog();
    form_.look_up = false;
    form_.title.clear();
    form_.address.clear();
    form_.description.clear();
    return added;
}

platform::tree_node* feed_list_commands::new_folder() {
    clear_feed_fields();
    form_.caption = tr_text("manage", "Новый каталог");
    form_.address_enabled = false;
    platform::tree_node* added = insert_via_dialog();
    form_.address_enabled = true;
    return added;
}

platform::tree_node* feed_list_commands::new_feed_with(const std::string& title,
                                                       const std::string& address,
                                                       const std::string& description) {
    return add_feed(title, address, description);
}

platform::tree_node* feed_list_commands::add_feed_from_address(const std::string& address) {
    return add_feed({}, address, {});
}

platform::tree_node* feed_list_commands::add_feed(const std::string& title,
                                                  const std::string& address,
                                                  const std::string& description) {
    clear_feed_fields();
    form_.caption = tr_text("manage", "Новый канал");
    form_.title = title;
    form_.description = description;
    form_.address = trimmed(address);
    platform::tree_node* added = insert_via_dialog();
    form_.title.clear();
    form_.address.clear();
    form_.description.clear();
    return added;
}

void feed_list_commands::fill_folders(platform::tree_node*& candidate) {
    form_.folders.assign(1, std::string());
    parts_.tree->for_each([&](platform::tree_node& node) {
        if (holds_feeds(node))
            form_.folders.push_back(folder_title(node));
    });
    candidate = nullptr;
    form_.folder.clear();
    platform::tree_node* selected = parts_.tree->selected();
    if (!selected)
        return;
    if (holds_feeds(*selected))
        candidate = selected;
    else if (selected->parent() && holds_feeds(*selected->parent()))
        candidate = selected->parent();
    if (candidate)
        form_.folder = folder_title(*candidate);
}

platform::tree_node* feed_list_commands::find_folder(const std::string& title) const {
    platform::tree_node* found = nullptr;
    parts_.tree->for_each([&](platform::tree_node& node) {
        if (!found && holds_feeds(node) && folder_title(node) == title)
            found = &node;
    });
    return found;
}

bool feed_list_commands::ask_duplicates(const std::string& address) {
    platform::tree_node* refused = nullptr;
    parts_.tree->for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (refused || !record || record->xmlUrl.value() != address)
            return;
        const std::string question = tr_text("manage", "Канал: ") +
                                     decode_entities(record->title.value()) + "\n" +
                                     tr_text("manage", "с таким адресом уже есть в списке. ") +
                                     "\n" + tr_text("manage", "Добавить канал?");
        if (parts_.desktop->message_box(
                question, tr_text("manage", "Подтверждение"), platform::message_buttons::ok_cancel,
                platform::message_icon::question) != platform::message_result::ok)
            refused = &node;
    });
    if (refused)
        parts_.tree->select(refused);
    return refused == nullptr;
}

bool feed_list_commands::bad_schedule(std::string& interval) {
    std::string bad;
    if (const auto text = interval_of(form_, &bad)) {
        interval = *text;
        return false;
    }
    parts_.desktop->message_box(ansi("\"") + bad + tr_text("manage", "\" - неверное число."),
                                tr_text("manage", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return true;
}

// The dialog checks the address before it closes; this holds for every other way in.
bool feed_list_commands::empty_address() {
    if (form_.address.find_first_not_of(" \t\r\n") != std::string::npos)
        return false;
    parts_.desktop->message_box(tr_text("manage", "Введите адрес канала."),
                                tr_text("manage", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return true;
}

bool feed_list_commands::bad_address() {
    std::string problem;
    if (const auto usable = feed_address_of(form_.address, &problem)) {
        form_.address = *usable;
        return false;
    }
    parts_.desktop->message_box(problem, tr_text("manage", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return true;
}

platform::tree_node* feed_list_commands::place(std::unique_ptr<feed_t> record,
                                               platform::tree_node* candidate) {
    platform::tree_view& tree = *parts_.tree;
    const std::string& folder = form_.folder;
    platform::tree_node* parent = nullptr;
    if (!folder.empty()) {
        if (candidate && record_of(*candidate) && folder_title(*candidate) == folder)
            parent = candidate;
        else if (!(parent = find_folder(folder))) {
            auto created = std::make_unique<feed_t>();
            created->title = escape_xml(folder);
            feed_t& made = *created;
            parent = &tree.add(nullptr, node_caption(made, false), std::move(created));
            apply_image(*parent);
        }
    }
    feed_t& added = *record;
    platform::tree_node& node = tree.add(parent, node_caption(added, false), std::move(record));
    apply_image(node);
    if (parent)
        set_node_open(*parent, true);
    return &node;
}

void feed_list_commands::save_after_insert() {
    proxy_lock_ptr<opml2tree> locked(*parts_.feed_list);
    if (!locked->save())
        status(1, tr_text("manage", "Список каналов не сохранен."));
}

platform::tree_node* feed_list_commands::insert_via_dialog() {
    platform::tree_node* candidate = nullptr;
    fill_folders(candidate);
    if (!parts_.dialog->run(form_)) {
        save_after_insert();
        return nullptr;
    }
    if (form_.address_enabled && (empty_address() || bad_address()))
        return nullptr;
    const std::string address = form_.address_enabled ? escape_xml(form_.address) : "";
    std::string interval;
    if (bad_schedule(interval))
        return nullptr;
    if (!address.empty() && !ask_duplicates(address))
        return nullptr;

    auto record = std::make_unique<feed_t>();
    record->title = escape_xml(form_.title);
    record->description = escape_xml(form_.description);
    if (!address.empty()) {
        record->xmlUrl = address;
        record->state = std::string("active");
        record->count = std::string("0");
        record->countUpdated = std::string("0");
        record->dateModified = std::string("01.01.1950 00:00:00");
        record->datePrevious = std::string("01.01.1950 00:00:00");
        if (!form_.user.empty())
            record->user = escape_xml(form_.user);
        if (!form_.password.empty())
            record->password = escape_xml(form_.password);
        if (const auto keep = items::retention_of_fields(form_.keep); keep && !keep->empty())
            record->keep = *keep;
        record->interval = interval;
        record->title_from_address = !form_.title_typed || form_.title.empty();
    }
    platform::tree_node* node = place(std::move(record), candidate);
    settle_file_name(*node);
    proxy_lock_ptr<opml2tree>(*parts_.feed_list)->set_modified();
    save_after_insert();

    node->make_visible();
    parts_.tree->select(node);
    const bool connected = !parts_.connection || parts_.connection->connected();
    if (connected && !is_folder_node(*node) && parts_.pool.get()) {
        {
            proxy_lock_ptr<thread_pool> locked(parts_.pool);
            locked->enqueue(node);
        }
        parts_.feed_list->touch_head_date();
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        locked->start();
    }
    return node;
}

bool feed_list_commands::show_properties() {
    platform::tree_node* node = parts_.tree->selected();
    feed_t* record = node ? record_of(*node) : nullptr;
    // A saved search has a dialog of its own; the starred items' node has nothing to set.
    if (!record || is_item_view(*record))
        return false;
    clear_feed_fields();
    if (is_folder(*record))
        return folder_properties(*node, *record);
    form_.caption = tr_text("manage", "Свойства канала");
    platform::tree_node* candidate = nullptr;
    fill_folders(candidate);
    form_.folder = node->parent() && holds_feeds(*node->parent()) ? folder_title(*node->parent())
                                                                  : std::string();
    form_.title = decode_entities(record->title.value());
    if (record->xmlUrl.is_set())
        form_.address = decode_entities(record->xmlUrl.value());
    if (record->description.is_set())
        form_.description = decode_entities(record->description.value());
    if (record->dateModified.is_set())
        form_.last_update = record->dateModified.value();
    if (record->user.is_set())
        form_.user = record->user.value();
    if (record->password.is_set())
        form_.password = record->password.value();
    show_interval(form_, record->interval.value());
    form_.keep = items::fields_of_retention(record->keep.value());

    bool changed = false;
    std::string interval;
    if (parts_.dialog->run(form_) && !bad_schedule(interval) && !bad_address()) {
        record->title = escape_xml(form_.title);
        // The feed stays itself under another address: its items and marks stay with it.
        record->feedId = feed_identity(*record);
        const std::string address_before = record->xmlUrl.value();
        if (!form_.address.empty())
            record->xmlUrl = escape_xml(form_.address);
        if (!form_.description.empty())
            record->description = escape_xml(form_.description);
        node->set_text(node_caption(*record, record->marked));
        set_interval_below(*node, interval);
        if (!form_.user.empty() || record->user.is_set())
            record->user = escape_xml(form_.user);
        if (!form_.password.empty() || record->password.is_set())
            record->password = escape_xml(form_.password);
        // A number that is no number leaves the rule as it was.
        if (const auto keep = items::retention_of_fields(form_.keep)) {
            if (keep->empty())
                record->keep.reset();
            else
                record->keep = *keep;
        }
        // Another address is another feed: its files are those of the new address.
        if (record->xmlUrl.value() != address_before)
            settle_file_name(*node);
        proxy_lock_ptr<opml2tree>(*parts_.feed_list)->set_modified();
        apply_image(*node);
        // The folder field moves the node: into the folder it names, or to the top level
        // when emptied.
        const std::string current = node->parent() ? folder_title(*node->parent()) : "";
        if (form_.folder != current) {
            if (form_.folder.empty())
                parts_.tree->move(*node, nullptr, parts_.tree->top_count());
            else if (platform::tree_node* folder = find_folder(form_.folder))
                move_node(folder, node);
        }
        changed = true;
    }
    form_.title.clear();
    form_.address.clear();
    form_.description.clear();
    return changed;
}

// A folder has no address or login of its own: its name, and a schedule for the feeds
// below it.
bool feed_list_commands::folder_properties(platform::tree_node& node, feed_t& record) {
    form_.caption = tr_text("manage", "Свойства каталога");
    form_.folder_only = true;
    form_.title = decode_entities(record.title.value());
    show_interval(form_, record.interval.value());
    std::string interval;
    const bool confirmed = parts_.dialog->run(form_) && !bad_schedule(interval);
    form_.folder_only = false;
    if (confirmed) {
        record.title = escape_xml(form_.title);
        node.set_text(node_caption(record, record.marked));
        set_interval_below(node, interval);
        proxy_lock_ptr<opml2tree>(*parts_.feed_list)->set_modified();
    }
    form_.title.clear();
    return confirmed;
}

void feed_list_commands::set_interval_below(platform::tree_node& node,
                                            const std::string& interval) {
    const auto set_interval = [&](platform::tree_node& each) {
        if (feed_t* record = record_of(each))
            record->interval = interval;
    };
    set_interval(node);
    for (platform::tree_node* below = node.first_child(); below && below->is_below(&node);
         below = below->next())
        set_interval(*below);
}

bool feed_list_commands::busy_below(platform::tree_node& node) {
    bool busy = false;
    const auto check = [&](platform::tree_node& each) {
        const feed_state state = feed_state_of(each);
        if (state == feed_state::downloading)
            busy = true;
    };
    check(node);
    for (platform::tree_node* below = node.first_child(); below && below->is_below(&node);
         below = below->next())
        check(*below);
    return busy;
}

namespace {

// "ссылку", "ссылки" or "ссылок", as the number before it asks.
std::string links_word(size_t count) {
    const size_t tens = count % 100;
    const size_t ones = count % 10;
    if (ones == 1 && tens != 11)
        return tr_text("manage", "ссылку");
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return tr_text("manage", "ссылки");
    return tr_text("manage", "ссылок");
}

// A feed's name with its address, for feeds may share a name; a folder's name alone.
std::string named(const feed_t& record) {
    std::string text = "\"" + decode_entities(record.title.value()) + "\"";
    if (!is_folder(record))
        text += " (" + decode_entities(record.xmlUrl.value()) + ")";
    return text;
}

// One question for every node: one is named, several are counted and the first of them
// named one to a line.
std::string delete_question(const std::vector<platform::tree_node*>& nodes) {
    if (nodes.size() == 1)
        return tr_text("manage", "Удалить ссылку: ") + named(*record_of(*nodes.front())) + "?";
    constexpr size_t named_at_most = 10;
    std::string question = tr_text("manage", "Удалить ") + std::to_string(nodes.size()) + " " +
                           links_word(nodes.size()) + "?\n";
    for (size_t i = 0; i < nodes.size() && i < named_at_most; ++i)
        question += "\n" + named(*record_of(*nodes[i]));
    if (nodes.size() > named_at_most)
        question +=
            "\n" + tr_text("manage", "и еще ") + std::to_string(nodes.size() - named_at_most) + ".";
    return question;
}

// What may take a deleted node's place in the selection, best first: the node after it,
// the one before it, its folder.
void add_successors(platform::tree_node& node, std::vector<platform::node_handle>& handles) {
    platform::tree_node* parent = node.parent();
    if (platform::tree_node* next = node.next_sibling())
        handles.push_back(next->handle());
    if (node.index() > 0)
        handles.push_back(
            (parent ? parent->child(node.index() - 1) : node.tree().top(node.index() - 1))
                ->handle());
    if (parent)
        handles.push_back(parent->handle());
}

} // namespace

bool feed_list_commands::delete_selected() {
    std::vector<platform::tree_node*> chosen = parts_.tree->selection_roots();
    // The starred items' node is the program's, not the list's.
    std::erase_if(chosen, [](const platform::tree_node* node) {
        const feed_t* record = record_of(*node);
        return !record || record->starred_view;
    });
    if (chosen.empty())
        return false;
    std::string question = delete_question(chosen);
    if (parts_.delete_note)
        question += parts_.delete_note();
    // Starred items may outlive their feed, when the user wants them to.
    bool keep_starred = starred_below(chosen) > 0;
    const bool asked_about_stars = keep_starred;
    const auto answer =
        asked_about_stars
            ? parts_.desktop->message_box_with_check(
                  question, tr_text("manage", "Подтверждение"),
                  platform::message_buttons::ok_cancel, platform::message_icon::question,
                  tr_text("manage", "Сохранить помеченные записи"), keep_starred)
            : parts_.desktop->message_box(question, tr_text("manage", "Подтверждение"),
                                          platform::message_buttons::ok_cancel,
                                          platform::message_icon::question);
    if (answer != platform::message_result::ok)
        return false;
    // A worker holds the node it downloads until it is done.
    for (platform::tree_node* node : chosen)
        if (busy_below(*node)) {
            parts_.desktop->message_box(
                tr_text("manage", "Канал загружается. Остановите загрузку и повторите удаление."),
                tr_text("manage", "Подтверждение"), platform::message_buttons::ok,
                platform::message_icon::warning);
            return false;
        }
    // The place of the last one deleted is taken by what is left next to it.
    std::vector<platform::node_handle> successors;
    for (auto node = chosen.rbegin(); node != chosen.rend(); ++node)
        add_successors(**node, successors);
    std::vector<std::string> deleted;
    for (platform::tree_node* node : chosen)
        delete_node(*node, deleted, keep_starred);
    if (!parts_.tree->selected())
        for (const platform::node_handle handle : successors)
            if (platform::tree_node* left = parts_.tree->find(handle)) {
                parts_.tree->select(left);
                break;
            }
    proxy_lock_ptr<opml2tree>(*parts_.feed_list)->set_modified();
    if (parts_.feeds_deleted && !deleted.empty())
        parts_.feeds_deleted(deleted);
    return true;
}

int feed_list_commands::starred_below(const std::vector<platform::tree_node*>& nodes) const {
    if (!parts_.items)
        return 0;
    int starred = 0;
    for (platform::tree_node* node : nodes)
        for (const platform::tree_node* each = node; each && (each == node || each->is_below(node));
             each = each->next())
            if (const feed_t* record = record_of(*each); record && !is_folder(*record))
                starred += parts_.items->starred_count(reading_key(*record));
    return starred;
}

void feed_list_commands::delete_node(platform::tree_node& node, std::vector<std::string>& deleted,
                                     bool keep_starred) {
    feed_t* record = record_of(node);
    const auto each_below = [&node](const auto& work) {
        work(node);
        for (platform::tree_node* below = node.first_child(); below && below->is_below(&node);
             below = below->next())
            work(*below);
    };
    if (parts_.pool.get()) {
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        each_below([&](const platform::tree_node& each) {
            locked->remove_from_queue(&each);
            if (locked->displayed_node == &each)
                locked->displayed_node = nullptr;
        });
    }
    if (record->xmlUrl.is_set() && !record->xmlUrl.value().empty()) {
        std::remove(parts_.paths.document_path(*record).c_str());
        std::remove(parts_.paths.page_path(*record).c_str());
    }
    // Set apart before the feed's items go: they stay among the starred, in no feed.
    if (parts_.items && keep_starred) {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        each_below([&](const platform::tree_node& each) {
            if (const feed_t* gone = record_of(each); gone && !is_folder(*gone))
                parts_.items->set_starred_apart(reading_key(*gone),
                                                items::departed_name(reading_key(*gone), now));
        });
    }
    // A feed added later under the same file name starts with nothing read.
    if (parts_.reading)
        each_below([&](const platform::tree_node& each) {
            if (const feed_t* gone = record_of(each); gone && !is_folder(*gone))
                parts_.reading->forget_feed(reading_key(*gone));
        });
    // A feed deleted by mistake and added again starts empty.
    if (parts_.items)
        each_below([&](const platform::tree_node& each) {
            if (const feed_t* gone = record_of(each); gone && !is_folder(*gone))
                parts_.items->forget_feed(reading_key(*gone));
        });
    each_below([&](const platform::tree_node& each) {
        if (const feed_t* gone = record_of(each); gone && !is_folder(*gone))
            deleted.push_back(decode_entities(gone->xmlUrl.value()));
    });
    parts_.tree->remove(node);
}

void feed_list_commands::change_state() {
    if (platform::tree_node* node = parts_.tree->selected())
        toggle_pause(*node, *parts_.feed_list);
}

void feed_list_commands::sort() {
    parts_.tree->sort([](const platform::tree_node& a, const platform::tree_node& b) {
        return ::strcasecmp(a.text().c_str(), b.text().c_str()) < 0;
    });
}

void feed_list_commands::clear_marking() {
    clear_feed_marks(*parts_.tree);
}

bool feed_list_commands::open_feed_list() {
    const auto path =
        parts_.desktop->open_file_dialog(tr_text("manage", "Открыть файл каналов"),
                                         feed_list_filters(), parts_.feed_list->file_name());
    if (!path)
        return false;
    // The list on display goes from the tree, not from its file: the question says both.
    const auto name = [](const std::string& file) {
        return std::filesystem::path(file).filename().string();
    };
    if (parts_.desktop->message_box(
            tr_text("manage", "Показать вместо списка каналов «") +
                name(parts_.feed_list->file_name()) + tr_text("manage", "» список из файла «") +
                name(*path) +
                tr_text("manage",
                        "»? Текущий список останется в своём файле, а выбранный будет открываться "
                        "и при следующих запусках."),
            tr_text("manage", "Открыть файл каналов"), platform::message_buttons::yes_no,
            platform::message_icon::question) != platform::message_result::yes)
        return false;
    if (!replace_feed_list(*path))
        return false;
    if (parts_.list_chosen && !parts_.list_chosen(*path))
        status(2, tr_text("manage",
                          "Не удалось запомнить выбранный список каналов для следующего запуска."));
    return true;
}

bool feed_list_commands::replace_feed_list(const std::string& path) {
    opml2tree& list = *parts_.feed_list;
    if (parts_.pool.get() && !proxy_lock_ptr<thread_pool>(parts_.pool)->all_finished()) {
        parts_.desktop->message_box(
            tr_text("manage", "Список каналов можно сменить, когда закончится обновление каналов."),
            tr_text("manage", "Сообщение"), platform::message_buttons::ok,
            platform::message_icon::warning);
        return false;
    }
    if (!save_if_modified(list)) {
        parts_.desktop->message_box(tr_text("manage", "Не удалось сохранить список каналов ") +
                                        list.file_name() + ".",
                                    tr_text("manage", "Ошибка"), platform::message_buttons::ok,
                                    platform::message_icon::error);
        return false;
    }
    if (parts_.pool.get()) {
        proxy_lock_ptr<thread_pool> locked(parts_.pool);
        locked->clear_queue();
        locked->displayed_node = nullptr;
    }
    const bool whole = orvik::open_feed_list(list, *parts_.tree, path);
    parts_.tree->select(parts_.tree->first());
    if (list.file_report().how == file_reading::too_deep)
        parts_.desktop->message_box(opml2tree::too_deep_notice(path), tr_text("manage", "Ошибка"),
                                    platform::message_buttons::ok, platform::message_icon::error);
    else if (!whole)
        status(1, tr_text("manage", "Список каналов прочитан не полностью."));
    return true;
}

bool feed_list_commands::export_feed_list(bool utf8) {
    const auto path = parts_.desktop->save_file_dialog(tr_text("manage", "Экспорт каналов"),
                                                       feed_list_filters(), "feeds.opml");
    if (!path)
        return false;
    parts_.desktop->set_busy(true);
    opml2tree& list = *parts_.feed_list;
    const bool was_modified = list.modified();
    const std::string own_file = list.file_name();
    const bool saved = list.save(*path, utf8);
    list.set_file_name(own_file);
    list.set_modified(was_modified);
    parts_.desktop->set_busy(false);
    if (!saved)
        parts_.desktop->message_box(tr_text("manage", "Не удалось записать файл ") + *path + ".",
                                    tr_text("manage", "Ошибка"), platform::message_buttons::ok,
                                    platform::message_icon::error);
    return saved;
}

bool feed_list_commands::save() {
    bool saved = true;
    if (parts_.feed_list->modified()) {
        saved = save_if_modified(*parts_.feed_list);
        status(1, saved ? tr_text("manage", "Список каналов сохранен.")
                        : tr_text("manage", "Ошибка."));
    }
    if (parts_.link_list && parts_.link_list->modified())
        saved = save_if_modified(*parts_.link_list) && saved;
    return saved;
}

} // namespace orvik
