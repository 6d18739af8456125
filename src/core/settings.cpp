/*
 * Keeps the program's settings in two forms: typed fields for the program and an XML tree that
 * mirrors the file. One table ties each field to its element or attribute; load parses the file
 * into the tree, fills the fields from it and then corrects unusable numbers, while save first
 * carries changed fields back into the tree and writes the file only when something differs or it
 * is forced. The flag modified_ gathers the reasons to write, and report_ carries the state of the
 * last reading from load to save. Passwords pass through the secret store, so the tree holds their
 * stored form and the fields the clear text.
 */
#include "core/settings.h"

#include "core/files.h"
#include "xml/lexer.h"
#include "xml/text.h"
#include "xml/well_formed_copy.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

namespace orvik {

namespace {

using bool_field = bool settings::*;
using int_field = std::int32_t settings::*;
using byte_field = std::uint8_t settings::*;
using string_field = std::string settings::*;

// Separate bits, so that a row can combine them, as the passwords do with element_text | secret.
enum flags : unsigned {
    none = 0,
    element_text = 1,   // the element's text (written as CDATA), not an attribute
    secret = 2,         // a password: stored protected
    trimmed_path = 4,   // a file or directory name: quotes and blanks cut before saving
    news_list_font = 8, // saved only when the news list font has a name
    tree_font = 16,     // saved only when the tree font has a name
};

// One row drives both loading and storing. The alternative held by `field` selects the conversion,
// and rows marked element_text or trimmed_path must hold a string field, since std::get throws on
// any other.
struct setting {
    std::string_view element;   // below the root, parts separated by '/'
    std::string_view attribute; // empty for element text
    std::variant<bool_field, int_field, byte_field, string_field> field;
    std::string_view fallback;
    // With a directory named here, its own row must stand earlier in the table, because load looks
    // at the field that row has filled.
    unsigned options = none;
    // For the `default` flags of the two directories: true without reading the
    // attribute while this directory is empty.
    string_field default_unless_set = nullptr;
};

// In the order loading creates elements and attributes in a new file.
const setting all_settings[] = {
    {"download", "threads", &settings::download_threads, "3"},
    {"download", "time", &settings::download_time, "60000"},
    {"download", "auto_release", &settings::download_auto_release, "false"},
    {"download/user", "", &settings::download_user, "", element_text},
    {"download/password", "", &settings::download_password, "", element_text | secret},
    {"paths/rss", "dir", &settings::paths_rss_dir, "", trimmed_path},
    {"paths/rss", "default", &settings::paths_rss_default, "false", none, &settings::paths_rss_dir},
    {"paths/html", "dir", &settings::paths_html_dir, "", trimmed_path},
    {"paths/html", "default", &settings::paths_html_default, "false", none,
     &settings::paths_html_dir},
    {"paths/opml", "file", &settings::paths_opml_file, "feeds.opml", trimmed_path},
    {"paths/opml", "default", &settings::paths_opml_default, "true"},
    {"proxy", "enabled", &settings::proxy_enabled, "false"},
    {"proxy", "port", &settings::proxy_port, ""},
    {"proxy", "adress", &settings::proxy_adress, ""},
    {"proxy/user", "", &settings::proxy_user, "", element_text},
    {"proxy/password", "", &settings::proxy_password, "", element_text | secret},
    {"windows", "scale", &settings::windows_scale, "100"},
    {"windows/news_list", "enabled", &settings::windows_news_list_enabled, "true"},
    {"windows/news_list", "full_screen", &settings::windows_news_list_full_screen, "false"},
    {"windows/news_list", "sorted", &settings::windows_news_list_sorted, "false"},
    {"windows/news_list", "htmlcolors", &settings::windows_news_list_htmlcolors, "true"},
    {"windows/news_list", "height", &settings::windows_news_list_height, "145"},
    {"windows/news_list/columns/date", "visible", &settings::windows_news_list_columns_date_visible,
     "true"},
    {"windows/news_list/columns/date", "width", &settings::windows_news_list_columns_date_width,
     "135"},
    {"windows/news_list/columns/author", "visible",
     &settings::windows_news_list_columns_author_visible, "false"},
    {"windows/news_list/columns/author", "width", &settings::windows_news_list_columns_author_width,
     "100"},
    {"windows/news_list/columns/category", "visible",
     &settings::windows_news_list_columns_category_visible, "false"},
    {"windows/news_list/columns/category", "width",
     &settings::windows_news_list_columns_category_width, "100"},
    {"windows/news_list/font", "name", &settings::windows_news_list_font_name, "MS Shell Dlg",
     news_list_font},
    {"windows/news_list/font", "charset", &settings::windows_news_list_font_charset, "1",
     news_list_font},
    {"windows/news_list/font", "color", &settings::windows_news_list_font_color, "0",
     news_list_font},
    {"windows/news_list/font", "height", &settings::windows_news_list_font_height, "-13",
     news_list_font},
    {"windows/news_list/color", "light", &settings::windows_news_list_color_light, "0"},
    {"windows/news_list/color", "dark", &settings::windows_news_list_color_dark, "0"},
    {"windows/navigation_bar", "enabled", &settings::windows_navigation_bar_enabled, "false"},
    {"windows/tool_bar", "captions", &settings::windows_tool_bar_captions, "true"},
    {"windows/tool_bar", "visible", &settings::windows_tool_bar_visible, "true"},
    {"windows/channels_tree", "width", &settings::windows_channels_tree_width, "250"},
    {"windows/channels_tree", "auto_hide", &settings::windows_channels_tree_auto_hide, "false"},
    {"windows/channels_tree", "selected_visible", &settings::windows_channels_tree_selected_visible,
     "true"},
    {"windows/channels_tree/font", "name", &settings::windows_channels_tree_font_name,
     "MS Shell Dlg", tree_font},
    {"windows/channels_tree/font", "charset", &settings::windows_channels_tree_font_charset, "1",
     tree_font},
    {"windows/channels_tree/font", "color", &settings::windows_channels_tree_font_color, "0",
     tree_font},
    {"windows/channels_tree/font", "height", &settings::windows_channels_tree_font_height, "-13",
     tree_font},
    {"styles", "enabled", &settings::styles_enabled, "false"},
    {"styles", "file", &settings::styles_file, "", trimmed_path},
    {"templates", "enabled", &settings::templates_enabled, "false"},
    {"templates", "file", &settings::templates_file, "", trimmed_path},
    {"updating/schedule", "enabled", &settings::updating_schedule_enabled, "false"},
    {"updating/start", "enabled", &settings::updating_start_enabled, "false"},
    {"minimization", "enabled", &settings::minimization_enabled, "false"},
    {"tray_minimization", "enabled", &settings::tray_minimization_enabled, "true"},
    {"start_minimization", "enabled", &settings::start_minimization_enabled, "false"},
    {"external_open", "enabled", &settings::external_open_enabled, "false"},
    {"url_conversion", "enabled", &settings::url_conversion_enabled, "false"},
    {"notifications", "enabled", &settings::notifications_enabled, "true"},
    {"sync", "enabled", &settings::sync_enabled, "false"},
    {"sync/server", "", &settings::sync_server, "", element_text},
    {"sync/user", "", &settings::sync_user, "", element_text},
    {"sync/password", "", &settings::sync_password, "", element_text | secret},
};

// A height or width this small would hide the pane for good.
constexpr std::int32_t smallest_pane = 50;

// The characters cut from both ends of a path before it is stored; blanks inside the name stay.
constexpr std::string_view path_trim = "\" \t";

// The element at `path` below `root`, creating the missing ones.
orvik::xml::node& element_at(orvik::xml::node& root, std::string_view path) {
    // Takes one part per round: "windows/news_list/font" goes through "windows" and "news_list" to
    // "font". Without a further slash, substr(0, npos) yields the whole rest and the path becomes
    // empty, which ends the loop. An empty path gives the root itself.
    orvik::xml::node* current = &root;
    while (!path.empty()) {
        const auto slash = path.find('/');
        current = &current->child(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return *current;
}

// Numbers the downloads take: any other value makes every feed fail.
struct download_number {
    // Element and attribute must match a row of all_settings exactly, since that row supplies the
    // field and the default when the number is refused.
    std::string_view element;
    std::string_view attribute;
    long lowest;
    long highest;
    // Whether blank text passes as "not set" instead of being refused.
    bool may_be_empty;
};

// The time is checked here only against the range of its field; load lowers a value above the
// longest permitted time afterwards, without reporting it.
const download_number download_numbers[] = {
    {"download", "threads", 1, setting_bounds::most_download_threads, false},
    {"download", "time", 1, std::numeric_limits<std::int32_t>::max(), false},
    {"proxy", "port", 1, 65535, true},
};

// Judges the stored text, not a converted number, so that "3x" is refused and not taken as 3.
// Blanks around the number and one leading '+' are accepted; the '+' is removed because
// std::from_chars does not take it. Empty text and numbers too large for long long come back as an
// error and are refused too.
bool whole_number_in(std::string_view text, long lowest, long highest) {
    text = orvik::xml::trimmed_view(text, orvik::xml::blanks);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number >= lowest &&
           number <= highest;
}

enum class utf16 { none, little_endian, big_endian };

// Text editors save UTF-16 with a byte order mark; without one, the first '<' tells.
utf16 utf16_form(std::string_view bytes) {
    // The length is given explicitly because the pattern contains a NUL, at which a plain literal
    // would end.
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with(std::string_view("<\0", 2)))
        return utf16::little_endian;
    if (bytes.starts_with("\xfe\xff") || bytes.starts_with(std::string_view("\0<", 2)))
        return utf16::big_endian;
    return utf16::none;
}

// The text of UTF-16 bytes when every character is ASCII; nothing otherwise.
std::optional<std::string> ascii_from_utf16(std::string_view bytes, utf16 form) {
    // The byte order is already known from `form`, so the mark is dropped and not turned into a
    // character.
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))
        bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // The shift binds tighter than the or. '<' is stored as 3C 00 in little endian and 00 3C
        // in big endian, and both give 0x3C.
        const unsigned unit =
            form == utf16::little_endian ? first | second << 8 : first << 8 | second;
        // Values below 0x80 are the same single byte in ASCII and UTF-8, so the cast loses
        // nothing. One larger unit gives up the whole text.
        if (unit >= 0x80)
            return std::nullopt;
        text += static_cast<char>(unit);
    }
    return text;
}

} // namespace

// A null store is replaced by one with the user's own key file, so secrets_ is never null and
// loading and storing use it unchecked.
settings::settings(std::shared_ptr<const secret_store> secrets)
    : orvik::xml::node("settings"), secrets_(std::move(secrets)) {
    if (!secrets_)
        secrets_ = std::make_shared<secret_store>();
}

// Saves changes that nobody has saved yet, but only after load has named a file. An exception
// leaving a destructor would end the program, hence the catch.
settings::~settings() {
    try {
        if (!path_.empty())
            save(false);
    } catch (...) {
        // Nothing can be reported from here; the file keeps its last good state.
    }
}

// Reads as much of the file as the tree builder can use. A file that was there but not
// read whole is copied before anything can be saved over it.
void settings::read_document(const std::string& path) {
    clear();
    report_ = {};
    std::string bytes;
    // A file that cannot be read leaves an empty tree and a fresh report; load then fills the
    // fields with the defaults.
    if (!orvik::xml::read_file(path, bytes))
        return;
    report_.how = file_reading::whole;
    if (const utf16 form = utf16_form(bytes); form != utf16::none) {
        auto ascii = ascii_from_utf16(bytes, form);
        if (!ascii) {
            // The tree stays empty here, so the defaults apply. With modified_ set, the next save
            // replaces the file even if no setting changes.
            report_.how = file_reading::unsupported;
            keep_before_replacing(report_, path);
            modified_ = true;
            return;
        }
        bytes = std::move(*ascii);
    }
    bool whole = orvik::xml::from_text_mode(bytes);
    // Taken before the bytes are moved into the lexer. A blank file without tokens counts as
    // whole, whereas other text that yields no token is damaged.
    const bool blank = orvik::xml::trimmed_view(bytes, " \t\n\r").empty();
    orvik::xml::lexer tokens;
    tokens.set_damage_check(true);
    // In these steps the call stands left of `&& whole`, so it runs even when an earlier step has
    // failed. The other way round, short-circuiting would skip the parsing and lose what is still
    // readable.
    whole = tokens.read_text(std::move(bytes)) && whole;
    whole = !tokens.saw_damage() && (blank || tokens.size() > 0) && whole;
    whole = build(tokens) && whole;
    if (!whole) {
        report_.how = file_reading::damaged;
        // The result is not looked at here because save asks again and does not write when the
        // copy fails.
        keep_before_replacing(report_, path);
        // Assigns only the node part of this object, so the fields, the path and the report stay
        // as they are.
        orvik::xml::node::operator=(orvik::xml::well_formed_copy(*this));
        modified_ = true; // written clean at the next save, so the user is told once
    }
}

// Puts the default in place of each number that the downloads cannot use, in the field as well as
// in the tree, and notes the refused text in rejected_. It must run after load has filled the
// fields, which would otherwise overwrite the correction.
void settings::reject_unusable_numbers() {
    for (const download_number& number : download_numbers) {
        std::string& stored = element_at(*this, number.element).attr(number.attribute).value;
        if (number.may_be_empty && orvik::xml::trimmed_view(stored, orvik::xml::blanks).empty())
            continue;
        if (whole_number_in(stored, number.lowest, number.highest))
            continue;
        // Built before `stored`, a reference into the tree, is overwritten below. A thread count
        // of 0 is noted as download threads="0" and becomes 3.
        rejected_.push_back(std::string(number.element) + ' ' + std::string(number.attribute) +
                            "=\"" + stored + '"');
        for (const setting& s : all_settings)
            if (s.element == number.element && s.attribute == number.attribute) {
                // A row with an int field needs a number as its fallback, since std::stoi throws
                // on empty text.
                if (auto* i = std::get_if<int_field>(&s.field))
                    this->** i = std::stoi(std::string(s.fallback));
                else
                    this->*std::get<string_field>(s.field) = s.fallback;
                stored = s.fallback;
            }
        modified_ = true;
    }
}

// The path is remembered even when there is no such file, so that a later save creates it. The
// result is true in each case; how the reading went is found in report_ and rejected_.
bool settings::load(const std::string& path) {
    path_ = path;
    rejected_.clear();
    read_document(path);
    for (const setting& s : all_settings) {
        orvik::xml::node& element = element_at(*this, s.element);
        if (s.options & element_text) {
            std::string& value = this->*std::get<string_field>(s.field);
            value = element.text();
            // A password that cannot be decrypted becomes "" in the field, while the element keeps
            // the protected text. As keeps accepts that pair, the next save leaves the stored
            // value alone.
            if (s.options & secret)
                value = secrets_->reveal(value).value_or("");
            continue;
        }
        // An empty directory means the default one is in use, whatever the file says in the flag.
        if (s.default_unless_set && (this->*s.default_unless_set).empty()) {
            this->*std::get<bool_field>(s.field) = true;
            continue;
        }
        const orvik::xml::attribute& a = element.attr(s.attribute, s.fallback);
        if (auto* b = std::get_if<bool_field>(&s.field))
            this->** b = a.as_bool();
        else if (auto* i = std::get_if<int_field>(&s.field))
            this->** i = static_cast<std::int32_t>(a.as_int());
        else if (auto* c = std::get_if<byte_field>(&s.field))
            this->** c = static_cast<std::uint8_t>(a.as_int());
        else
            this->*std::get<string_field>(s.field) = a.value;
    }
    reject_unusable_numbers();
    // These corrections change only the fields. The tree still holds the old number, so
    // store_fields sees the difference and sets modified_ itself. A height of 50 becomes 145, one
    // of 51 stays.
    if (windows_news_list_height <= smallest_pane)
        windows_news_list_height = 145;
    if (windows_channels_tree_width <= smallest_pane)
        windows_channels_tree_width = 250;
    // The window stores these back, so a value it cannot show would break every later start.
    if (windows_news_list_height > setting_bounds::largest_pane)
        windows_news_list_height = 145;
    if (windows_channels_tree_width > setting_bounds::largest_pane)
        windows_channels_tree_width = 250;
    // A scale of 0 passes through unchanged, outside the bounds that hold for other values.
    if (windows_scale != 0 && (windows_scale < setting_bounds::smallest_scale ||
                               windows_scale > setting_bounds::largest_scale))
        windows_scale = 100;
    download_time = std::min(download_time, setting_bounds::longest_download_time);
    return true;
}

// Carries the fields into the tree and sets modified_ only where a value differs, so that saving
// unchanged settings does not touch the file.
void settings::store_fields() {
    for (const setting& s : all_settings) {
        // Without a font name the whole group is passed over: charset, color and height keep what
        // the tree holds, as does the name.
        if ((s.options & news_list_font) && windows_news_list_font_name.empty())
            continue;
        if ((s.options & tree_font) && windows_channels_tree_font_name.empty())
            continue;
        orvik::xml::node& element = element_at(*this, s.element);
        if (s.options & element_text) {
            const std::string& value = this->*std::get<string_field>(s.field);
            element.set_cdata();
            if (s.options & secret) {
                // Comparing the stored texts would not do, because protecting the same password
                // again gives another text and each save would rewrite the file.
                if (secrets_->keeps(element.text(), value))
                    continue;
                // Without a key the old value stays rather than the password in clear.
                if (auto stored = secrets_->protect(value)) {
                    element.set_text(std::move(*stored));
                    modified_ = true;
                }
            } else if (element.text() != value) {
                element.set_text(value);
                modified_ = true;
            }
            continue;
        }
        orvik::xml::attribute& a = element.attr(s.attribute);
        if (auto* b = std::get_if<bool_field>(&s.field)) {
            if (a.differs(this->**b)) {
                a.set(this->**b);
                modified_ = true;
            }
        } else if (auto* i = std::get_if<int_field>(&s.field)) {
            if (a.differs(static_cast<long>(this->**i))) {
                a.set(static_cast<long>(this->**i));
                modified_ = true;
            }
        } else if (auto* c = std::get_if<byte_field>(&s.field)) {
            if (a.differs(static_cast<long>(this->**c))) {
                a.set(static_cast<long>(this->**c));
                modified_ = true;
            }
        } else {
            std::string& value = this->*std::get<string_field>(s.field);
            // `value` refers to the field, so the running program sees the trimmed name as well:
            // "my.css" typed with its quotes becomes my.css in both places.
            if (s.options & trimmed_path)
                orvik::xml::trim(value, path_trim);
            if (a.differs(value)) {
                a.set(value);
                modified_ = true;
            }
        }
    }
}

bool settings::save(bool force) {
    // Has to come before the test of modified_, since this call is what finds the changed fields.
    store_fields();
    if (!modified_ && !force)
        return true;
    // The order matters: the document is written only after keep_before_replacing has succeeded,
    // so a file that was not read whole is not replaced before it is copied. On failure modified_
    // stays as it was, and a pending change is tried again at the next save or in the destructor.
    if (path_.empty() || !keep_before_replacing(report_, path_) || !save_document(*this, path_))
        return false;
    modified_ = false;
    return true;
}

} // namespace orvik
