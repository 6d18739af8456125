#include "links/saved_links.h"

#include "content/ansi.h"
#include "content/entities.h"
#include "content/texts.h"
#include "feeds/feed_node.h"

#include <filesystem>
#include <system_error>

namespace orvik {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A character outside the set is known to exist here, so the second search cannot fail. For "
    // ab " the ends are 2 and 3, which gives length 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Only the text is lowered, so the prefix must be given in lower case.
bool starts_with_no_case(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The error code form does not throw, and a file that was never downloaded is no failure here.
void remove_quietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

bool is_web_address(const std::string& text) {
    for (std::string_view scheme : {"http://", "https://"})
        if (starts_with_no_case(text, scheme))
            return text.size() > scheme.size() &&
                   text.find_first_of(" \t\r\n") == std::string::npos;
    return false;
}

saved_links::saved_links(links_parts parts) : parts_(std::move(parts)) {}

void saved_links::attach() {
    // A second fill would replace the nodes, and with them the pointers and the selection that
    // callers hold.
    if (attached_)
        return;
    attached_ = true;
    parts_.link_list->attach(parts_.tree);
    parts_.link_list->fill();
    parts_.link_list->restore_expanded();
    parts_.tree->select(parts_.tree->first());
}

std::string saved_links::stored_address(const platform::tree_node* node) {
    const feed_t* record = node ? record_of(*node) : nullptr;
    return record && record->xmlUrl.has_content() ? *record->xmlUrl : std::string();
}

// save_link escapes the title, so "Q&A" is stored as "Q&amp;A" and has to be decoded before it is
// shown.
std::string saved_links::title_of(const platform::tree_node& node) const {
    const feed_t* record = record_of(node);
    return record ? decode_entities(record->title.value()) : std::string();
}

bool saved_links::save_news_item(const platform::list_view& list,
                                 const std::vector<std::pair<std::string, std::string>>& links) {
    if (list.selected_count() != 1)
        return false;
    const auto number = static_cast<std::size_t>(list.selected()->data());
    // Numbers start at 1. With three links, 3 picks links[2], while 0 and 4 are refused; a
    // negative number turns into a huge one in the cast and fails the upper bound.
    if (number == 0 || number > links.size())
        return false;
    const auto& [address, title] = links[number - 1];
    save_link(title, address);
    return true;
}

void saved_links::save_link(const std::string& title, const std::string& address) {
    attach();
    auto record = std::make_unique<feed_t>();
    record->title = escape_xml(title);
    record->xmlUrl = escape_xml(address);
    // The node's caption takes the plain title; only the record holds the escaped one.
    auto& node = parts_.tree->add(nullptr, title, std::move(record));
    // Done before changed, so that a file name settled here goes into the same save.
    settle_file_name(node);
    apply_image(node);
    changed();
}

bool saved_links::add_link(const std::string& text) {
    const std::string address = trimmed(text);
    if (!is_web_address(address)) {
        parts_.desktop->message_box(
            tr_text("links",
                    "Ссылка не добавлена: сохранять можно только адреса http:// и https://."),
            tr_text("links", "Сообщение"), platform::message_buttons::ok,
            platform::message_icon::warning);
        return false;
    }
    save_link(address, address);
    return true;
}

bool saved_links::paste() {
    const std::string text = parts_.desktop->clipboard_text();
    // A blank clipboard stops here, since add_link would answer it with the refusal message.
    return !trimmed(text).empty() && add_link(text);
}

// The paths are worked out from the node's record, so this must run while the node still exists. A
// folder is skipped.
void saved_links::delete_files(const platform::tree_node& node) const {
    const feed_t* record = record_of(node);
    if (!record || is_folder(*record))
        return;
    remove_quietly(parts_.paths.document_path(*record));
    remove_quietly(parts_.paths.page_path(*record));
}

bool saved_links::refuse_while_downloading(const std::vector<platform::tree_node*>& nodes) {
    for (const auto* node : nodes)
        if (feed_state_of(*node) == feed_state::downloading) {
            // A worker holds the node until its download ends.
            parts_.desktop->message_box(
                tr_text("links",
                        "Ссылка сейчас загружается. Удалите её, когда загрузка закончится."),
                tr_text("links", "Сообщение"), platform::message_buttons::ok,
                platform::message_icon::information);
            return true;
        }
    // A queued link must not be handed to a worker after its node is gone.
    proxy_lock_ptr<thread_pool> locked(parts_.pool);
    for (const auto* node : nodes)
        locked->remove_from_queue(node);
    return false;
}

void saved_links::delete_selected() {
    attach();
    platform::tree_node* node = parts_.tree->selected();
    // The order matters: once refuse_while_downloading returns false the node has left the queue,
    // and only then may it be removed.
    if (!node || !record_of(*node) || refuse_while_downloading({node}))
        return;
    delete_files(*node);
    parts_.tree->remove(*node);
    changed();
}

bool saved_links::clear() {
    attach();
    if (parts_.desktop->message_box(
            tr_text("links", "Удалить все ссылки?"), tr_text("links", "Подтверждение"),
            platform::message_buttons::ok_cancel,
            platform::message_icon::question) != platform::message_result::ok)
        return false;
    std::vector<platform::tree_node*> nodes;
    parts_.tree->for_each([&](platform::tree_node& node) { nodes.push_back(&node); });
    if (refuse_while_downloading(nodes))
        return false;
    parts_.tree->for_each([&](platform::tree_node& node) { delete_files(node); });
    parts_.tree->clear();
    changed();
    return true;
}

void saved_links::open_selected() {
    attach();
    if (const platform::tree_node* node = parts_.tree->selected(); node && record_of(*node))
        parts_.open(decode_entities(stored_address(node)), title_of(*node));
}

void saved_links::open_all() {
    attach();
    parts_.tree->for_each([&](platform::tree_node& node) {
        // Nodes without an address, such as folders that only group links, are passed over.
        if (const std::string stored = stored_address(&node); !stored.empty())
            parts_.open(decode_entities(stored), title_of(node));
    });
}

void saved_links::copy_selected() {
    attach();
    if (const platform::tree_node* node = parts_.tree->selected(); node && record_of(*node))
        parts_.desktop->set_clipboard_text(stored_address(node));
}

void saved_links::copy_all() {
    attach();
    std::string text;
    parts_.tree->for_each([&](platform::tree_node& node) {
        if (record_of(node))
            text += stored_address(&node) + "\n";
    });
    parts_.desktop->set_clipboard_text(text);
}

// Queues the nodes and starts the workers under one lock of the pool. With no nodes the workers
// are still started, but the list is not marked modified.
void saved_links::enqueue_and_start(const std::vector<platform::tree_node*>& nodes) {
    proxy_lock_ptr<thread_pool> locked(parts_.pool);
    for (auto* node : nodes)
        locked->enqueue(node);
    locked->start();
    // The records' dates and states change with the download; the run's end saves them.
    if (!nodes.empty())
        parts_.link_list->set_modified();
}

void saved_links::download_selected() {
    attach();
    std::vector<platform::tree_node*> nodes;
    // Unlike download_all this does not ask for an idle link, so a paused one is queued when the
    // user picks it.
    if (platform::tree_node* node = parts_.tree->selected(); node && !stored_address(node).empty())
        nodes.push_back(node);
    enqueue_and_start(nodes);
}

void saved_links::download_all() {
    attach();
    std::vector<platform::tree_node*> nodes;
    parts_.tree->for_each([&](platform::tree_node& node) {
        if (!stored_address(&node).empty() && is_idle_feed_node(node))
            nodes.push_back(&node);
    });
    enqueue_and_start(nodes);
}

void saved_links::show_file() {
    attach();
    const platform::tree_node* node = parts_.tree->selected();
    const feed_t* record = node ? record_of(*node) : nullptr;
    if (!record || is_folder(*record))
        return;
    // The page exists only after a download has made it; without one the command does nothing.
    if (const std::string page = parts_.paths.page_path(*record); std::filesystem::exists(page))
        parts_.open(decode_entities(page), title_of(*node));
}

void saved_links::show_all_files() {
    attach();
    parts_.tree->for_each([&](platform::tree_node& node) {
        const feed_t* record = record_of(node);
        if (!record || is_folder(*record))
            return;
        if (const std::string page = parts_.paths.page_path(*record); std::filesystem::exists(page))
            parts_.open(decode_entities(page), title_of(node));
    });
}

bool saved_links::export_to(const std::string& path) {
    attach();
    const bool was_modified = parts_.link_list->modified();
    const bool written = parts_.link_list->save(path);
    parts_.link_list->set_modified(was_modified);
    if (!written)
        parts_.desktop->message_box(tr_text("links", "Не удалось записать файл ") + path + ".",
                                    tr_text("links", "Ошибка"), platform::message_buttons::ok,
                                    platform::message_icon::error);
    return written;
}

void saved_links::export_with_dialog() {
    const auto path = parts_.desktop->save_file_dialog(
        tr_text("links", "Сохранить как..."),
        {{"*.opml", "*.opml"}, {"*.xml", "*.xml"}, {"*.*", "*"}}, "links.opml");
    if (path)
        export_to(*path);
}

bool saved_links::open_file(const std::string& path) {
    attach();
    // Read it aside first: a file that is not whole must not replace the links.
    opml2tree trial;
    if (!trial.load(path)) {
        parts_.desktop->message_box(tr_text("links", "Не удалось прочитать файл ") + path +
                                        tr_text("links", ". Ссылки остались прежними."),
                                    tr_text("links", "Ошибка"), platform::message_buttons::ok,
                                    platform::message_icon::error);
        return false;
    }
    if (!save())
        return false;
    parts_.link_list->load(path);
    parts_.link_list->fill();
    parts_.link_list->restore_expanded();
    parts_.tree->select(parts_.tree->first());
    return true;
}

void saved_links::open_with_dialog() {
    const auto path = parts_.desktop->open_file_dialog(
        tr_text("links", "Открыть..."), {{"*.opml", "*.opml"}, {"*.xml", "*.xml"}, {"*.*", "*"}},
        "");
    if (path)
        open_file(*path);
}

bool saved_links::save() {
    if (!parts_.link_list->modified() || parts_.link_list->save())
        return true;
    parts_.desktop->message_box(tr_text("links", "Не удалось сохранить избранные ссылки в файл ") +
                                    parts_.link_list->file_name() + ".",
                                tr_text("links", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return false;
}

void saved_links::changed() {
    // The flag must come first, because save skips a list that is not modified.
    parts_.link_list->set_modified();
    save();
}

} // namespace orvik
