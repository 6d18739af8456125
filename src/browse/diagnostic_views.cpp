#include "browse/diagnostic_views.h"

#include "browse/page_tabs.h"
#include "browse/placeholder_pages.h"
#include "content/ansi.h"
#include "content/character_references.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/language.h"
#include "content/texts.h"
#include "core/files.h"
#include "feeds/feed_node.h"
#include "feeds/opml2tree.h"
#include "view/page_generator.h"
#include "view/rss2html.h"
#include "xml/node.h"

#include <exception>
#include <filesystem>
#include <fstream>

namespace orvik {

namespace {

const feed_t* selected_feed(const browse_parts& parts) {
    const platform::tree_node* node = parts.tree->selected();
    return node ? record_of(*node) : nullptr;
}

// The position of the value of the XML declaration's encoding attribute, or npos.
std::pair<std::size_t, std::size_t> declared_encoding(std::string_view text) {
    // Returns offset and length of the text between the quotes. For `<?xml encoding="koi8-r"?>`
    // the word is found at 6, the equals sign at 14 and the quote at 15, which gives {16, 6}.
    constexpr auto none = std::string_view::npos;
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == none || text.substr(start, 5) != "<?xml")
        return {none, none};
    // The search stops at the end of the declaration, so the word "encoding" in the feed's own
    // text is not taken for the attribute. Without "?>" the rest of the text is searched.
    const std::size_t end = text.find("?>", start);
    const std::string_view declaration = text.substr(start, end == none ? none : end - start);
    std::size_t at = declaration.find("encoding");
    if (at == none)
        return {none, none};
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == none || declaration[at] != '=')
        return {none, none};
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == none || (declaration[at] != '"' && declaration[at] != '\''))
        return {none, none};
    // The value ends at the same kind of quote that opened it.
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == none)
        return {none, none};
    // Positions so far count from the declaration; adding `start` makes up for white space skipped
    // before it.
    return {start + at + 1, close - at - 1};
}

} // namespace

std::string RenderFeedText(std::string text, const settings& values,
                           const std::string& program_dir) {
    // A generator of its own, so rendering a diagnostic page leaves the shared one's state alone.
    rss2html generator;
    configure_page_generator(generator, values, program_dir);
    generator.render_text(std::move(text));
    std::string page = generator.output();
    // Plain ASCII ("") needs nothing.
    if (!generator.encoding().empty())
        convert_to_ansi(page, generator.encoding());
    return page;
}

std::string clipboard_document(const std::string& clipboard_text) {
    // The text becomes UTF-8 here, so a declaration naming another encoding would now be wrong and
    // the letters would be decoded as garbage. Only the value is replaced; a document without a
    // declaration is UTF-8 by XML's default and stays as it is.
    std::string document = text_to_utf8(clipboard_text);
    const auto [at, size] = declared_encoding(document);
    if (at != std::string::npos)
        document.replace(at, size, "utf-8");
    return document;
}

std::string raw_data_page(const std::string& data) {
    if (data.empty())
        return {};
    // Escaping comes before the marks are put in; the other way round, the "&" of "&#65533;" would
    // be escaped and the reference would show as text.
    std::string text = escape_xml(data);
    // Control bytes would end up in the page as they are; the page shows a mark instead.
    std::string shown;
    shown.reserve(text.size());
    for (const char byte : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
        // control bytes, turning every non-ASCII letter into marks.
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            shown += "&#65533;";
        else
            shown += byte;
    }
    orvik::xml::node html("html");
    html.child("body").child("pre").set_text(std::move(shown));
    return html.to_string("", "");
}

std::string feed_list_page(const browse_parts& parts, const std::string& link_prefix) {
    return parts.feed_list->to_html(*parts.page_style, link_prefix);
}

diagnostic_views::diagnostic_views(const browse_parts& parts, page_tabs& tabs)
    : parts_(parts), tabs_(tabs) {}

bool diagnostic_views::export_feed_list_page() {
    const std::vector<platform::file_filter> filters = {{"*.html", "*.html"}, {"*.*", "*"}};
    auto path = parts_.desktop->save_file_dialog(tr_text("browse", "Экспорт каналов"), filters,
                                                 "feeds.html");
    if (!path)
        return false;
    if (std::filesystem::path(*path).extension().empty())
        *path += ".html";
    if (write_text_file(*path, feed_list_page(parts_, "")))
        return true;
    parts_.desktop->message_box(tr_text("browse", "Не удалось записать файл ") + *path + ".",
                                tr_text("browse", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
    return false;
}

std::string diagnostic_views::help_index() const {
    const std::string dir = find_help_dir(parts_.program_dir);
    std::error_code error;
    if (const std::string& language = text_language();
        language != russian_language &&
        std::filesystem::is_regular_file(dir + language + "/index.html", error))
        return dir + language + "/index.html";
    return dir + "index.html";
}

void diagnostic_views::show_feed_list_page() {
    try {
        parts_.main_view->write_local_page(feed_list_page(parts_, parts_.paths.pages_dir()),
                                           parts_.program_dir);
        // The main view shows no node's page now: the node selected is shown anew when
        // picked, and nothing made for it replaces this page meanwhile.
        tabs_.set_view_tag(*parts_.main_view, -1);
    } catch (const std::exception&) {
        parts_.window->set_status_panel(2, "Error: SiB");
    }
}

void diagnostic_views::show_feed_source() {
    const feed_t* feed = selected_feed(parts_);
    if (!feed || is_folder(*feed))
        return;
    const std::string document = parts_.paths.document_path(*feed);
    // A file the view could not read would only show the engine's error page.
    std::error_code error;
    // Both tests are needed: opening a directory as a stream can succeed on some systems, and a
    // regular file may still be unreadable. The error code keeps the first test from throwing.
    if (std::filesystem::is_regular_file(document, error) && std::ifstream(document).is_open()) {
        tabs_.OpenUrlInTab(document, *feed->title, true);
        return;
    }
    // The placeholder goes into the main view and opens no tab, unlike the document itself.
    tabs_.WriteHtmlToView(*parts_.main_view,
                          placeholder_page(placeholder::not_stored, *feed->title,
                                           *parts_.page_generator, *parts_.page_style));
}

void diagnostic_views::show_failed_data() {
    // Shows the data as text, markup included; show_failed_data_as_feed has the same data
    // interpreted.
    if (const feed_t* feed = selected_feed(parts_))
        tabs_.ShowHtmlInTab(raw_data_page(feed->failed_data), "...", true);
}

void diagnostic_views::show_failed_data_as_feed() {
    if (const feed_t* feed = selected_feed(parts_))
        tabs_.ShowHtmlInTab(
            RenderFeedText(feed->failed_data, *parts_.app_settings.get(), parts_.program_dir),
            *feed->title, true);
}

void diagnostic_views::copy_failed_data() {
    if (const feed_t* feed = selected_feed(parts_))
        parts_.desktop->set_clipboard_text(feed->failed_data);
}

void diagnostic_views::show_clipboard_feed() {
    const std::string text = parts_.desktop->clipboard_text();
    // With no text on the clipboard no tab is opened.
    if (text.empty())
        return;
    tabs_.ShowHtmlInTab(
        RenderFeedText(clipboard_document(text), *parts_.app_settings.get(), parts_.program_dir),
        "Clipboard", true);
}

void diagnostic_views::show_help() {
    tabs_.OpenUrlInTab(help_index(), tr_text("browse", "Справка"), true);
}

} // namespace orvik
