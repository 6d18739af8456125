#include "feeds/opml2tree.h"

#include "content/ansi.h"
#include "content/character_references.h"
#include "content/date_time.h"
#include "content/encoding.h"
#include "content/feed_list_outline.h"
#include "content/texts.h"
#include "core/files.h"
#include "core/secret_store.h"
#include "feeds/feed_list_reader.h"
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
#include <utility>
#include <vector>

namespace orvik {

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// The deepest nesting of outlines in the document's body, counted no further than
// `enough` levels.
size_t outline_depth(const orvik::xml::node& document, size_t enough) {
    // An explicit stack keeps deep nesting off the call stack. The search ends once the limit is
    // passed: with `enough` at 2 and outlines nested five deep the result is 3, which is all a
    // caller comparing with the limit needs.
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

// Equal text settles it without the disk, even for a file that does not exist yet. `equivalent`
// then recognises two spellings of one path, or a link; an error counts as a different file.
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

// A null store is replaced by a new one, so secrets_ can be dereferenced unchecked when records
// are read and written.
opml2tree::opml2tree(std::shared_ptr<const secret_store> secrets)
    : secrets_(secrets ? std::move(secrets) : std::make_shared<secret_store>()) {
    document_.child("head");
}

// The writing thread uses this object's document and secrets, so it has to end before the members
// are destroyed.
opml2tree::~opml2tree() {
    finish_saving();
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
    outlines_.clear();
    outlines_in_tree_ = false;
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
    if (report_.how == file_reading::too_deep) {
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

// True when the file was read whole; its outlines go into records, the rest into the
// document. A damaged file keeps what its head built and every outline still whole in its
// text: the tree builder would drop the outlines after a cut or nest them into garbage.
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
    const bool clean = scanned && !tokens.saw_damage();
    if (clean && whole) {
        switch (read_feed_list(tokens, document_, outlines_, *secrets_, max_outline_depth)) {
        case list_reading::read:
            report_.how = file_reading::whole;
            return true;
        case list_reading::too_deep:
            report_.how = file_reading::too_deep;
            return false;
        case list_reading::not_plain:
            break;
        }
    }
    // A damaged scan is not built: its list is what the salvage finds.
    whole = clean && document_.build(tokens) && whole;
    report_.how = whole ? file_reading::whole : file_reading::damaged;
    if (!whole) {
        orvik::xml::node salvaged("opml");
        const auto head = document_.find("head");
        salvaged.add(head != document_.end() ? orvik::xml::well_formed_copy(*head)
                                             : orvik::xml::node("head"));
        salvaged.add(salvage_outlines(tokens.buffer()));
        document_ = salvaged;
    }
    if (outline_depth(document_, max_outline_depth) > max_outline_depth) {
        report_.how = file_reading::too_deep;
        return false;
    }
    // The body's outlines live in their records from now on.
    if (const auto body = document_.find("body"); body != document_.end()) {
        take_outlines(*body, outlines_, *secrets_);
        *body = orvik::xml::node("body");
    }
    return whole;
}

// A later group of the same name replaces an earlier one.
void opml2tree::read_groups() {
    // Frees the previous groups, so records must not point to them any more; fill takes its
    // pointers only after this has run.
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

// groups_ keeps ownership; the pointer is good until the groups are cleared by the next load.
group_t* opml2tree::find_group(const std::string& name) const {
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second.get();
}

void opml2tree::fill() {
    finish_saving();
    if (!tree_)
        return;
    // Filling again takes the records the tree holds.
    if (outlines_in_tree_)
        outlines_ = outlines_in_tree();
    platform::tree_update batch(*tree_);
    tree_->clear();
    add_outlines();
    // Names given to feeds that shared one are kept only by a save.
    // A list without identities gets those of its files now, the same at every load until
    // a save keeps them.
    const bool renamed = settle_file_names(*tree_);
    if (settle_feed_ids(*tree_) || renamed)
        set_modified();
}

// Hands the records over to new nodes, each below the outline its place in the order
// gives it.
void opml2tree::add_outlines() {
    // Each open outline's node with the number of its children still to come.
    std::vector<std::pair<platform::tree_node*, std::size_t>> open;
    for (outline_record& outline : outlines_) {
        platform::tree_node* parent = open.empty() ? nullptr : open.back().first;
        if (!open.empty())
            --open.back().second;
        while (!open.empty() && open.back().second == 0)
            open.pop_back();
        if (!outline.record)
            continue;
        platform::tree_node& node = add_node(parent, std::move(outline.record));
        if (outline.children > 0)
            open.emplace_back(&node, outline.children);
    }
    outlines_.clear();
    outlines_.shrink_to_fit();
    outlines_in_tree_ = true;
}

platform::tree_node& opml2tree::add_node(platform::tree_node* parent,
                                         std::unique_ptr<feed_t> record) {
    record->group_ref = record->group.is_set() ? find_group(record->group.value()) : nullptr;
    if (!record->group_ref)
        record->group.reset();
    std::string caption = node_caption(*record, false);
    platform::tree_node& node = tree_->add(parent, std::move(caption), std::move(record));
    apply_image(node);
    return node;
}

// Needs the nodes in place, so it follows fill. Only the nodes are opened or closed: their images
// already match the record from add_node. A record without the attribute leaves its node alone.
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
    const bool written = write_document(target, own ? own_utf8_ : utf8);
    release_body();
    if (!written)
        return false;
    set_modified(false);
    return true;
}

bool opml2tree::write_document(const std::string& target, bool utf8) const {
    const std::string text = document_.to_string("    ", "");
    std::string content = utf8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               : "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    // The bytes must match the encoding declared above: the document's text is windows-1251
    // already and is converted only for the UTF-8 form.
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
    // The thread takes the copy for its own: the future keeps the function it ran until the
    // next save asks for the outcome, and with it a copy of the whole list all that time.
    writing_ = std::async(
        std::launch::async, [this, target = file_name_, copy = std::move(copy)]() mutable {
            const auto start = std::chrono::steady_clock::now();
            write_body(std::exchange(copy, {}), own_version_);
            const bool written = write_document(target, own_utf8_);
            release_body();
            return write_outcome{written, std::chrono::steady_clock::now() - start};
        });
    return true;
}

bool opml2tree::finish_saving() {
    if (!writing_.valid())
        return true;
    // Waits for the thread and leaves writing_ without a result, so a second call returns true at
    // once. After a failed write the flag cleared by save_in_background is set again, and the
    // changes remain due for saving.
    const write_outcome outcome = writing_.get();
    last_write_time_ = outcome.took;
    // Set here rather than on the writing thread, which might wait for a lock the caller
    // holds.
    if (!outcome.written)
        set_modified();
    return outcome.written;
}

bool opml2tree::saving() const {
    // A wait of zero seconds asks without blocking, and is allowed only on a valid future. A
    // finished save whose outcome was not yet collected no longer counts as saving.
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
        outline_record& outline = list.outlines.emplace_back();
        const feed_t* record = record_of(*node);
        if (!record)
            continue;
        outline.record = std::make_unique<feed_t>(record->stored_copy());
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
    write_outlines(list.outlines, body);
}

void opml2tree::write_outlines(const std::vector<outline_record>& outlines,
                               orvik::xml::node& body) const {
    // Each open outline's element with the number of its children still to come.
    std::vector<std::pair<orvik::xml::node*, std::size_t>> open;
    for (const outline_record& outline : outlines) {
        orvik::xml::node* element = nullptr;
        if (open.empty()) {
            element = &body.add(orvik::xml::node());
        } else {
            element = &open.back().first->add(orvik::xml::node());
            --open.back().second;
        }
        while (!open.empty() && open.back().second == 0)
            open.pop_back();
        if (!outline.record)
            continue;
        outline.record->write(*element, *secrets_);
        if (!outline.folder)
            element->set_attr({"type", "rss"});
        if (outline.children == 0)
            continue;
        element->set_attr({"expanded", outline.expanded ? "true" : "false"});
        open.emplace_back(element, outline.children);
    }
}

// Written, the body's elements are of no more use: the records are what the list holds.
void opml2tree::release_body() {
    if (const auto body = document_.find("body"); body != document_.end())
        *body = orvik::xml::node("body");
}

std::vector<outline_record> opml2tree::outlines_in_tree() const {
    if (!tree_)
        return {};
    std::vector<outline_record> outlines = copy_for_writing().outlines;
    // Read back, a folder's state is what the file would say of it.
    for (outline_record& outline : outlines)
        if (outline.record && outline.children > 0)
            outline.record->expanded = outline.expanded ? "true" : "false";
    return outlines;
}

void opml2tree::write_outlines_as_they_stand(orvik::xml::node& body) const {
    if (outlines_in_tree_)
        write_outlines(outlines_in_tree(), body);
    else
        write_outlines(outlines_, body);
}

bool opml2tree::import(const orvik::xml::node& other) {
    finish_saving();
    if (modified())
        save();
    const auto other_body =
        std::find_if(other.begin(), other.end(),
                     [](const orvik::xml::node& child) { return child.name() == "body"; });
    if (other_body == other.end())
        return false;
    if (outlines_in_tree_)
        outlines_ = outlines_in_tree();
    outlines_in_tree_ = false;
    take_outlines(*other_body, outlines_, *secrets_);
    fill();
    restore_expanded();
    set_modified();
    return save();
}

// Changes only the document in memory; the modified flag is left alone, and the date reaches the
// file with the next save.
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
    orvik::xml::node list_body("body");
    write_outlines_as_they_stand(list_body);
    // The outline comes wrapped in an element without a name; its list goes into the body
    // itself, so that the page is indented evenly.
    orvik::xml::node& page_body = html.child("body");
    for (const orvik::xml::node& list : feed_list_outline(list_body, pages_dir))
        page_body.add(list);
    return html.to_string("    ", "");
}

orvik::xml::node& opml2tree::document() {
    finish_saving();
    if (has_body() || !outlines_.empty() || (outlines_in_tree_ && tree_ && !tree_->empty())) {
        orvik::xml::node& body = document_.child("body");
        body.clear();
        write_outlines_as_they_stand(body);
    }
    return document_;
}

bool opml2tree::has_body() const {
    return std::any_of(document_.begin(), document_.end(),
                       [](const orvik::xml::node& child) { return child.name() == "body"; });
}

size_t opml2tree::feed_count() const {
    size_t feeds = 0;
    if (!outlines_in_tree_) {
        for (const outline_record& outline : outlines_)
            feeds += outline.record && !is_folder(*outline.record);
        return feeds;
    }
    if (tree_)
        tree_->for_each([&](platform::tree_node& node) {
            const feed_t* record = record_of(node);
            feeds += record && !is_folder(*record);
        });
    return feeds;
}

bool opml2tree::modified() const {
    auto_lock lock(active_lock());
    return modified_;
}

// Takes the same lock as modified(), so a caller must be able to acquire it here.
void opml2tree::set_modified(bool modified) {
    auto_lock lock(active_lock());
    modified_ = modified;
}

} // namespace orvik
