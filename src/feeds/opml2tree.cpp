#include "feeds/opml2tree.h"

#include "content/ansi.h"
#include "content/character_references.h"
#include "content/date_time.h"
#include "content/encoding.h"
#include "content/feed_list_outline.h"
#include "content/texts.h"
#include "core/files.h"
#include "core/secret_store.h"
#include "feeds/feed_node.h"
#include "feeds/feed_paths.h"
#include "feeds/outline_salvage.h"
#include "xml/lexer.h"
#include "xml/text.h"
#include "xml/well_formed_copy.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvik {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Copies that share nothing with the original (copies of a node share its lists).
orvik::xml::node deep_copy(const orvik::xml::node& original) {
    orvik::xml::node copy;
    std::vector<std::pair<const orvik::xml::node*, orvik::xml::node*>> pending{{&original, &copy}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->set_name(from->name());
        to->set_text(from->text());
        to->set_text_kind(from->text_kind());
        for (auto a = from->attributes_begin(); a != from->attributes_end(); ++a)
            to->attr(a->name).value = a->value;
        for (const orvik::xml::node& child : *from)
            pending.emplace_back(&child, &to->add(orvik::xml::node()));
    }
    return copy;
}

// The deepest nesting of outlines in the document's body, counted no further than
// `enough` levels.
size_t outline_depth(const orvik::xml::node& document, size_t enough) {
    size_t deepest = 0;
    std::vector<std::pair<const orvik::xml::node*, size_t>> pending;
    for (const orvik::xml::node& child : document)
        if (child.name() == "body")
            pending.emplace_back(&child, 0);
    while (!pending.empty() && deepest <= enough) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        for (const orvik::xml::node& child : *element)
            if (child.name() == "outline") {
                deepest = std::max(deepest, depth + 1);
                if (!child.empty())
                    pending.emplace_back(&child, depth + 1);
            }
    }
    return deepest;
}

bool is_own_file(const std::string& path, const std::string& own) {
    if (path == own)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(path, own, error) && !error;
}

} // namespace

std::string opml2tree::too_deep_sentence() {
    return tr_text("feeds", "вложен глубже ") + std::to_string(max_outline_depth) +
           tr_text("feeds", " уровней и не прочитан: такой список, вероятно, испорчен.");
}

// The file name only: the directory is the user's own and its bytes need not be
// windows-1251.
std::string opml2tree::too_deep_notice(const std::string& path) {
    return tr_text("feeds", "Файл «") + std::filesystem::path(path).filename().string() +
           ansi("» ") + too_deep_sentence();
}

opml2tree::opml2tree(std::shared_ptr<const secret_store> secrets)
    : secrets_(secrets ? std::move(secrets) : std::make_shared<secret_store>()) {
    document_.child("head");
}

opml2tree::~opml2tree() {
    finish_saving();
}

orvik::xml::node& opml2tree::document() {
    finish_saving();
    return document_;
}

void opml2tree::reset_document(const std::string& path) {
    document_.clear();
    document_.set_name("opml");
    document_.set_text("");
    document_.child("head");
    file_name_ = path;
    own_utf8_ = false;
    own_version_ = "1.0";
    groups_.clear();
    if (tree_)
        tree_->for_each([](platform::tree_node& node) {
            if (feed_t* record = record_of(node))
                record->group_ref = nullptr;
        });
}

bool opml2tree::load(const std::string& path) {
    finish_saving();
    reset_document(path);
    report_ = {};
    const bool whole = read_document(path);
    if (outline_depth(document_, max_outline_depth) > max_outline_depth) {
        reset_document(path);
        report_.how = file_reading::too_deep;
        return false;
    }
    if (whole) {
        document_.set_name("opml");
        // A version the program cannot stand behind is written as its own.
        const auto version = document_.find_attribute("version");
        own_version_ =
            version != document_.attributes_end() &&
                    (version->value == "1.0" || version->value == "1.1" || version->value == "2.0")
                ? version->value
                : "1.0";
        document_.set_attr({"version", own_version_});
        read_groups();
        return true;
    }
    if (report_.how == file_reading::damaged)
        set_modified();
    return false;
}

bool opml2tree::keep_copy_of_damaged_file() {
    finish_saving();
    return keep_before_replacing(report_, file_name_);
}

// True when the file was read whole. A damaged file keeps what its head built and every
// outline still whole in its text: the tree builder would drop the outlines after a cut or
// nest them into garbage.
bool opml2tree::read_document(const std::string& path) {
    std::string bytes;
    if (!orvik::xml::read_file(path, bytes))
        return false;
    bool whole = orvik::xml::from_text_mode(bytes);
    orvik::xml::lexer tokens;
    tokens.set_damage_check(true);
    bool scanned = tokens.read_text(std::move(bytes));
    std::string encoding = tokens.encoding();
    lower_case(encoding);
    const bool has_bom = tokens.buffer().starts_with(utf8_bom);
    own_utf8_ = encoding == "utf-8" || (encoding.empty() && has_bom);
    if (own_utf8_) {
        std::string_view text = tokens.buffer();
        if (has_bom)
            text.remove_prefix(utf8_bom.size());
        scanned = tokens.read_text(utf8_to_ansi(text));
    } else if (has_bom) {
        scanned = tokens.read_text(tokens.buffer().substr(utf8_bom.size()));
    }
    whole = scanned && !tokens.saw_damage() && document_.build(tokens) && whole;
    report_.how = whole ? file_reading::whole : file_reading::damaged;
    if (whole)
        return true;
    orvik::xml::node salvaged("opml");
    const auto head = document_.find("head");
    salvaged.add(head != document_.end() ? orvik::xml::well_formed_copy(*head)
                                         : orvik::xml::node("head"));
    salvaged.add(salvage_outlines(tokens.buffer()));
    document_ = salvaged;
    return false;
}

// A later group of the same name replaces an earlier one.
void opml2tree::read_groups() {
    groups_.clear();
    const auto head = document_.find("head");
    if (head == document_.end())
        return;
    const auto groups = head->find("groups");
    if (groups == head->end())
        return;
    for (const orvik::xml::node& element : *groups)
        if (element.name() == "group") {
            auto group = std::make_unique<group_t>(element);
            const std::string name = group->name;
            groups_[name] = std::move(group);
        }
}

group_t* opml2tree::find_group(const std::string& name) const {
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second.get();
}

void opml2tree::fill() {
    finish_saving();
    if (!tree_)
        return;
    platform::tree_update batch(*tree_);
    tree_->clear();
    const auto body = document_.find("body");
    if (body != document_.end())
        add_outlines(*body);
    // Names given to feeds that shared one are kept only by a save.
    // A list without identities gets those of its files now, the same at every load until
    // a save keeps them.
    const bool renamed = settle_file_names(*tree_);
    if (settle_feed_ids(*tree_) || renamed)
        set_modified();
}

// Depth first with an explicit stack: lists from elsewhere may nest very deeply.
void opml2tree::add_outlines(orvik::xml::node& body) {
    struct level {
        orvik::xml::node::const_iterator next, end;
        platform::tree_node* parent;
    };
    const orvik::xml::node& top = body;
    std::vector<level> pending{{top.begin(), top.end(), nullptr}};
    while (!pending.empty()) {
        level& current = pending.back();
        if (current.next == current.end) {
            pending.pop_back();
            continue;
        }
        const orvik::xml::node& outline = *current.next++;
        if (outline.name() != "outline")
            continue;
        platform::tree_node& node = add_node(current.parent, outline);
        if (!outline.empty())
            pending.push_back({outline.begin(), outline.end(), &node});
    }
}

platform::tree_node& opml2tree::add_node(platform::tree_node* parent,
                                         const orvik::xml::node& outline) {
    auto record = std::make_unique<feed_t>(outline, *secrets_);
    record->group_ref = record->group.is_set() ? find_group(record->group.value()) : nullptr;
    if (!record->group_ref)
        record->group.reset();
    std::string caption = node_caption(*record, false);
    platform::tree_node& node = tree_->add(parent, std::move(caption), std::move(record));
    apply_image(node);
    return node;
}

void opml2tree::restore_expanded() {
    if (!tree_)
        return;
    platform::tree_update batch(*tree_);
    tree_->for_each([](platform::tree_node& node) {
        if (const feed_t* record = record_of(node); record && record->expanded.is_set())
            node.set_expanded(record->expanded.value() == "true");
    });
}

bool opml2tree::save(const std::string& path, bool utf8) {
    finish_saving();
    if (!tree_)
        return false;
    const std::string target = path.empty() ? file_name_ : path;
    const bool own = is_own_file(target, file_name_);
    if (own && !keep_before_replacing(report_, file_name_))
        return false;
    write_body(copy_for_writing(), own ? own_version_ : "1.0");
    if (!write_document(target, own ? own_utf8_ : utf8))
        return false;
    set_modified(false);
    return true;
}

bool opml2tree::write_document(const std::string& target, bool utf8) const {
    const std::string text = document_.to_string("    ", "");
    std::string content = utf8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               : "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    content += utf8 ? markup_to_utf8(text) : text;
    return write_text_file(target, content);
}

bool opml2tree::save_in_background() {
    finish_saving();
    if (!tree_ || !keep_before_replacing(report_, file_name_))
        return false;
    stored_list copy = copy_for_writing();
    // Changes made from now on set the flag again and go into the next save.
    set_modified(false);
    // The document is built and read there, and nothing here touches it before
    // finish_saving.
    writing_ = std::async(std::launch::async, [this, target = file_name_, copy = std::move(copy)] {
        const auto start = std::chrono::steady_clock::now();
        write_body(copy, own_version_);
        const bool written = write_document(target, own_utf8_);
        return write_outcome{written, std::chrono::steady_clock::now() - start};
    });
    return true;
}

bool opml2tree::finish_saving() {
    if (!writing_.valid())
        return true;
    const write_outcome outcome = writing_.get();
    last_write_time_ = outcome.took;
    // Set here rather than on the writing thread, which might wait for a lock the caller
    // holds.
    if (!outcome.written)
        set_modified();
    return outcome.written;
}

bool opml2tree::saving() const {
    return writing_.valid() &&
           writing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

opml2tree::stored_list opml2tree::copy_for_writing() const {
    stored_list list;
    for (const auto& [name, group] : groups_)
        list.groups.push_back(group->to_element());
    list.outlines.reserve(tree_->size());
    std::vector<const platform::tree_node*> pending;
    // The starred items' node is the program's own, not the list's.
    for (size_t i = tree_->top_count(); i-- > 0;)
        if (const feed_t* record = record_of(*tree_->top(i)); record && !record->starred_view)
            pending.push_back(tree_->top(i));
    while (!pending.empty()) {
        const platform::tree_node* node = pending.back();
        pending.pop_back();
        stored_outline& outline = list.outlines.emplace_back();
        const feed_t* record = record_of(*node);
        if (!record)
            continue;
        outline.has_record = true;
        outline.record = record->stored_copy();
        outline.folder = is_folder(*record);
        outline.expanded = node->expanded();
        outline.children = node->child_count();
        for (size_t i = node->child_count(); i-- > 0;)
            pending.push_back(node->child(i));
    }
    return list;
}

void opml2tree::write_body(const stored_list& list, const std::string& version) {
    orvik::xml::node& body = document_.child("body");
    body.clear();
    if (!list.groups.empty()) {
        orvik::xml::node& groups = document_.child("head").child("groups");
        groups.clear();
        for (const orvik::xml::node& group : list.groups)
            groups.add(group);
    }
    document_.set_attr({"version", version});
    // Each open outline's element with the number of its children still to come.
    std::vector<std::pair<orvik::xml::node*, std::size_t>> open;
    for (const stored_outline& outline : list.outlines) {
        orvik::xml::node* element = nullptr;
        if (open.empty()) {
            element = &body.add(orvik::xml::node());
        } else {
            element = &open.back().first->add(orvik::xml::node());
            --open.back().second;
        }
        while (!open.empty() && open.back().second == 0)
            open.pop_back();
        if (!outline.has_record)
            continue;
        outline.record.write(*element, *secrets_);
        if (!outline.folder)
            element->set_attr({"type", "rss"});
        if (outline.children == 0)
            continue;
        element->set_attr({"expanded", outline.expanded ? "true" : "false"});
        open.emplace_back(element, outline.children);
    }
}

bool opml2tree::import(const orvik::xml::node& other) {
    finish_saving();
    if (modified())
        save();
    orvik::xml::node source = other;
    const auto other_body = source.find("body");
    if (other_body == source.end())
        return false;
    orvik::xml::node& body = document_.child("body");
    for (const orvik::xml::node& outline : *other_body)
        if (outline.name() == "outline")
            body.add(deep_copy(outline));
    fill();
    restore_expanded();
    set_modified();
    return save();
}

void opml2tree::touch_head_date() {
    finish_saving();
    document_.child("head")
        .child("dateModified")
        .set_text(format_date_text(local_date_time(time_->now())));
}

std::string opml2tree::to_html(const std::string& style, const std::string& pages_dir) {
    finish_saving();
    orvik::xml::node html("html");
    if (!style.empty())
        html.child("head").child("style").set_text(style);
    const auto body = document_.find("body");
    const orvik::xml::node list_body = body != document_.end() ? *body : orvik::xml::node("body");
    // The outline comes wrapped in an element without a name; its list goes into the body
    // itself, so that the page is indented evenly.
    orvik::xml::node& page_body = html.child("body");
    for (const orvik::xml::node& list : feed_list_outline(list_body, pages_dir))
        page_body.add(list);
    return html.to_string("    ", "");
}

bool opml2tree::modified() const {
    auto_lock lock(active_lock());
    return modified_;
}

void opml2tree::set_modified(bool modified) {
    auto_lock lock(active_lock());
    modified_ = modified;
}

} // namespace orvik
