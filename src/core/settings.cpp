#include "core/settings.h"

#include "core/files.h"
#include "core/setting_table.h"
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

settings::settings(std::shared_ptr<const secret_store> secrets)
    : orvik::xml::node("settings"), secrets_(std::move(secrets)) {
    if (!secrets_)
        secrets_ = std::make_shared<secret_store>();
    set_defaults();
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

void settings::set_defaults() {
    for (const setting_row& s : setting_table) {
        if (auto* b = std::get_if<bool_setting>(&s.field))
            this->** b =
                s.default_unless_set ? (this->*s.default_unless_set).empty() : default_of(*b);
        else if (auto* i = std::get_if<int_setting>(&s.field))
            this->** i = static_cast<std::int32_t>(default_of(*i));
        else if (auto* c = std::get_if<byte_setting>(&s.field))
            this->** c = static_cast<std::uint8_t>(stored_number(s.fallback));
        else
            this->*std::get<string_setting>(s.field) = s.fallback;
    }
}

void settings::read_fields() {
    for (const setting_row& s : setting_table) {
        orvik::xml::node& element = element_at(*this, s.section);
        if (s.options & element_text) {
            std::string& value = this->*std::get<string_setting>(s.field);
            value = element.text();
            if (s.options & secret)
                value = secrets_->reveal(value).value_or("");
            continue;
        }
        if (s.default_unless_set && (this->*s.default_unless_set).empty()) {
            this->*std::get<bool_setting>(s.field) = true;
            continue;
        }
        if (s.options & once_set) {
            // Read without adding the attribute, which a new file leaves out.
            const auto at = element.find_attribute(s.key);
            this->*std::get<string_setting>(s.field) =
                at == element.attributes_end() ? std::string(s.fallback) : at->value;
            continue;
        }
        const orvik::xml::attribute& a = element.attr(s.key, s.fallback);
        if (auto* b = std::get_if<bool_setting>(&s.field))
            this->** b = a.as_bool();
        else if (auto* i = std::get_if<int_setting>(&s.field))
            this->** i = static_cast<std::int32_t>(a.as_int());
        else if (auto* c = std::get_if<byte_setting>(&s.field))
            this->** c = static_cast<std::uint8_t>(a.as_int());
        else
            this->*std::get<string_setting>(s.field) = a.value;
    }
}

// Checks the stored text of the numbers the downloads take: any other value makes every feed
// fail, so it is replaced by the default and reported.
void settings::reject_unusable_numbers() {
    for (const setting_row& s : setting_table) {
        const out_of_bounds outside = s.bounds.outside;
        if (outside != out_of_bounds::refused && outside != out_of_bounds::capped)
            continue;
        std::string& stored = element_at(*this, s.section).attr(s.key).value;
        if ((s.options & may_be_empty) &&
            orvik::xml::trimmed_view(stored, orvik::xml::blanks).empty())
            continue;
        const long highest = outside == out_of_bounds::capped
                                 ? std::numeric_limits<std::int32_t>::max()
                                 : s.bounds.highest;
        if (whole_number_in(stored, s.bounds.lowest, highest))
            continue;
        rejected_.push_back(std::string(s.section) + ' ' + std::string(s.key) + "=\"" + stored +
                            '"');
        if (auto* i = std::get_if<int_setting>(&s.field))
            this->** i = static_cast<std::int32_t>(default_of(*i));
        else
            this->*std::get<string_setting>(s.field) = s.fallback;
        stored = s.fallback;
        modified_ = true;
    }
}

// Numbers the window stores back: a value it cannot show would break every later start.
void settings::bound_numbers() {
    for (const setting_row& s : setting_table) {
        const auto* field = std::get_if<int_setting>(&s.field);
        if (!field)
            continue;
        std::int32_t& value = this->**field;
        const number_bounds& bounds = s.bounds;
        if (bounds.outside == out_of_bounds::capped && value > bounds.highest)
            value = static_cast<std::int32_t>(bounds.highest);
        if (bounds.outside != out_of_bounds::reset)
            continue;
        if ((s.options & zero_allowed) && value == 0)
            continue;
        if (value < bounds.lowest || value > bounds.highest)
            value = static_cast<std::int32_t>(default_of(*field));
    }
}

bool settings::load(const std::string& path) {
    path_ = path;
    rejected_.clear();
    read_document(path);
    read_fields();
    reject_unusable_numbers();
    bound_numbers();
    return true;
}

void settings::store_fields() {
    for (const setting_row& s : setting_table) {
        if ((s.options & news_list_font) && windows_news_list_font_name.empty())
            continue;
        if ((s.options & tree_font) && windows_channels_tree_font_name.empty())
            continue;
        if ((s.options & once_set) && (this->*std::get<string_setting>(s.field)).empty()) {
            const auto at = element_at(*this, s.section).find_attribute(s.key);
            if (at == element_at(*this, s.section).attributes_end() || at->value.empty())
                continue;
        }
        orvik::xml::node& element = element_at(*this, s.section);
        if (s.options & element_text) {
            const std::string& value = this->*std::get<string_setting>(s.field);
            element.set_cdata();
            if (s.options & secret) {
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
        orvik::xml::attribute& a = element.attr(s.key);
        if (auto* b = std::get_if<bool_setting>(&s.field)) {
            if (a.differs(this->**b)) {
                a.set(this->**b);
                modified_ = true;
            }
        } else if (auto* i = std::get_if<int_setting>(&s.field)) {
            if (a.differs(static_cast<long>(this->**i))) {
                a.set(static_cast<long>(this->**i));
                modified_ = true;
            }
        } else if (auto* c = std::get_if<byte_setting>(&s.field)) {
            if (a.differs(static_cast<long>(this->**c))) {
                a.set(static_cast<long>(this->**c));
                modified_ = true;
            }
        } else {
            std::string& value = this->*std::get<string_setting>(s.field);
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
