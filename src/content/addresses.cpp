#include "content/addresses.h"

#include <cctype>
#include <string>

#include "content/text_edit.h"

#include <idn2.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvik {

namespace {

constexpr std::string_view plain_scheme = "http://";

std::string absolute_link(std::string_view value, std::string_view base) {
    std::string link(base.starts_with(plain_scheme) ? "" : plain_scheme);
    link += base;
    const bool value_rooted = value.starts_with('/');
    const bool base_ends_with_slash = base.ends_with('/');
    if (value_rooted && base_ends_with_slash)
        value.remove_prefix(1);
    else if (!value_rooted && !base_ends_with_slash)
        link += '/';
    link += value;
    return link;
}

// One pass for one pattern, building the result as it goes (positions refer to `html`).
void make_values_absolute(std::string& html, std::string_view pattern, std::string_view base) {
    // The source stays unchanged until the last line, because the positions and the view of the
    // value refer to it. "copied" marks how much of it is already in the result.
    std::string out;
    size_t copied = 0;
    size_t p = 0;
    for (;;) {
        const size_t found = html.find(pattern, p);
        if (found == std::string::npos)
            break;
        p = found + pattern.size();
        // The opening quote is optional, so unquoted attribute values are handled too.
        if (p < html.size() && (html[p] == '"' || html[p] == '\''))
            ++p;
        const size_t end = html.find_first_of("\"' >", p);
        // Without an end the value is left alone; p is already past the pattern, so the loop still
        // advances.
        if (end == std::string::npos)
            continue;
        const std::string_view value(html.data() + p, end - p);
        if (value.starts_with(plain_scheme))
            continue;
        out.append(html, copied, p - copied);
        out += absolute_link(value, base);
        // Copying resumes at the delimiter after the value, so the closing quote comes along with
        // the next piece.
        copied = p = end;
    }
    // A replacement ends beyond the pattern, so 0 can only mean that nothing was replaced.
    if (copied == 0)
        return;
    out.append(html, copied);
    html = std::move(out);
}

std::vector<std::string_view> address_tokens(std::string_view address) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start <= address.size()) {
        size_t end = address.find_first_of("./", start);
        if (end == std::string_view::npos)
            end = address.size();
        if (end > start)
            tokens.push_back(address.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Folds ASCII letters only, independent of the locale; texts of different lengths are unequal.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

namespace {

// The parts of an address, as views into it.
struct address_parts {
    std::string_view scheme;    // with its ":"
    std::string_view authority; // with its "//"
    std::string_view path;
    std::string_view query; // with its "?"
};

size_t scheme_length(std::string_view address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0])))
        return 0;
    for (size_t i = 1; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        if (c == ':')
            return i + 1;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

address_parts split_address(std::string_view address) {
    address_parts parts;
    address = address.substr(0, address.find('#'));
    const size_t scheme = scheme_length(address);
    parts.scheme = address.substr(0, scheme);
    address.remove_prefix(scheme);
    if (address.starts_with("//")) {
        const size_t end = std::min(address.find_first_of("/?", 2), address.size());
        parts.authority = address.substr(0, end);
        address.remove_prefix(end);
    }
    const size_t query = std::min(address.find('?'), address.size());
    parts.path = address.substr(0, query);
    parts.query = address.substr(query);
    return parts;
}

// The path without its "." and ".." segments; ".." above the root is dropped.
std::string without_dot_segments(std::string_view path) {
    // Segments are kept on a stack that ".." pops. A final "." or ".." names a directory, so the
    // result then ends with a slash: "/a/b/.." gives "/a/", while "/a/b/../c" gives "/a/c". Empty
    // segments are kept, which preserves a trailing slash.
    std::vector<std::string_view> segments;
    const bool rooted = path.starts_with('/');
    if (rooted)
        path.remove_prefix(1);
    bool ends_in_directory = false;
    while (true) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const bool last = slash == std::string_view::npos;
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            ends_in_directory = last;
        } else if (segment == ".") {
            ends_in_directory = last;
        } else {
            segments.push_back(segment);
            ends_in_directory = false;
        }
        if (last)
            break;
        path.remove_prefix(slash + 1);
    }
    std::string result(rooted ? "/" : "");
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result += '/';
        result += segments[i];
    }
    if (ends_in_directory && !segments.empty())
        result += '/';
    return result;
}

constexpr std::string_view address_blanks = " \t\r\n";

} // namespace

bool has_scheme(std::string_view address) {
    return scheme_length(address) > 0;
}

std::string resolve_address(std::string_view base, std::string_view reference) {
    const size_t first = reference.find_first_not_of(address_blanks);
    if (first == std::string_view::npos)
        return {};
    reference = reference.substr(first, reference.find_last_not_of(address_blanks) - first + 1);
    const size_t base_first = base.find_first_not_of(address_blanks);
    if (base_first == std::string_view::npos || has_scheme(reference))
        return std::string(reference);
    base = base.substr(base_first, base.find_last_not_of(address_blanks) - base_first + 1);
    const address_parts from = split_address(base);
    std::string result(from.scheme);
    // Tested before the single slash below: such a reference brings its own host and takes only
    // the scheme from the base.
    if (reference.starts_with("//"))
        return result + std::string(reference);
    result += from.authority;
    if (reference.starts_with('#'))
        return result + std::string(from.path) + std::string(from.query) + std::string(reference);
    if (reference.starts_with('?'))
        return result + std::string(from.path) + std::string(reference);
    // Query and fragment are set aside so that slashes and dots in them are not treated as path
    // segments.
    const size_t query = std::min(reference.find_first_of("?#"), reference.size());
    const std::string_view path = reference.substr(0, query);
    std::string merged;
    if (path.starts_with('/')) {
        merged = path;
    } else {
        if (!from.authority.empty() && from.path.empty())
            merged = "/";
        else
            merged = from.path.substr(0, from.path.rfind('/') + 1);
        merged += path;
    }
    // A base that is a relative path keeps its leading ".." for the next base to resolve.
    if (from.scheme.empty() && from.authority.empty() && !merged.starts_with('/'))
        result += merged;
    else
        result += without_dot_segments(merged);
    result += reference.substr(query);
    return result;
}

void make_links_absolute(std::string& html, std::string_view base) {
    make_values_absolute(html, "href=", base);
    make_values_absolute(html, "img src=", base);
}

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool names_link_attribute(std::string_view name) {
    return equals_ignoring_case(name, "href") || equals_ignoring_case(name, "src");
}

// Resolves the link attributes of the tag that starts at `open` ("<"); the position of its
// ">" afterwards, or npos.
size_t resolve_tag_links(std::string& html, size_t open, std::string_view base) {
    size_t at = open + 1;
    while (at < html.size() && !is_blank(html[at]) && html[at] != '>')
        ++at;
    while (at < html.size() && html[at] != '>') {
        if (is_blank(html[at]) || html[at] == '/') {
            ++at;
            continue;
        }
        const size_t name_start = at;
        while (at < html.size() && !is_blank(html[at]) && html[at] != '=' && html[at] != '>')
            ++at;
        const std::string name = html.substr(name_start, at - name_start);
        while (at < html.size() && is_blank(html[at]))
            ++at;
        if (at >= html.size() || html[at] != '=')
            continue;
        ++at;
        while (at < html.size() && is_blank(html[at]))
            ++at;
        if (at >= html.size())
            break;
        const char quote = html[at] == '"' || html[at] == '\'' ? html[at] : 0;
        const size_t value_start = quote ? at + 1 : at;
        size_t value_end = value_start;
        while (value_end < html.size() &&
               (quote ? html[value_end] != quote
                      : !is_blank(html[value_end]) && html[value_end] != '>'))
            ++value_end;
        const std::string_view value =
            std::string_view(html).substr(value_start, value_end - value_start);
        if (names_link_attribute(name) && !value.empty() && value.front() != '#' &&
            !has_scheme(value)) {
            const std::string resolved = resolve_address(base, value);
            html.replace(value_start, value_end - value_start, resolved);
            value_end = value_start + resolved.size();
        }
        at = quote && value_end < html.size() ? value_end + 1 : value_end;
    }
    return at < html.size() ? at : std::string::npos;
}

} // namespace

void resolve_markup_links(std::string& html, std::string_view base) {
    if (base.empty())
        return;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (at + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[at + 1])))
            continue;
        at = resolve_tag_links(html, at, base);
        if (at == std::string::npos)
            return;
    }
}

std::string site_name(std::string_view address) {
    std::string name(address);
    strip_prefix(name, "http://");
    strip_prefix(name, "https://");
    strip_prefix(name, "www.");
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

std::string convert_blog_url(std::string_view address) {
    const std::vector<std::string_view> tokens = address_tokens(address);
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (!equals_ignoring_case(tokens[i], "livejournal"))
            continue;
        std::string mobile(blog_mobile_host);
        mobile += "/read/user/";
        mobile += tokens[i - 1];
        if (i + 2 < tokens.size() && tokens[i + 2] != "data") {
            mobile += '/';
            mobile += tokens[i + 2];
        }
        return mobile;
    }
    return std::string(address);
}

namespace {

std::string percent_decoded(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits are checked before stoi, which therefore cannot throw; a "%" without two hex
        // digits after it is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() + 0 &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            result += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

address_login split_address_login(std::string_view address) {
    address_login result;
    result.address = std::string(address);
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return result;
    const auto host_start = scheme_end + 3;
    const auto authority_end = address.find_first_of("/?#", host_start);
    // The search for "@" is confined to the authority, so one in the path or query is not taken
    // for a login. With no delimiter the end is npos and substr stops at the end of the text.
    const auto authority = address.substr(host_start, authority_end - host_start);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return result;
    const auto login = authority.substr(0, at);
    const auto colon = login.find(':');
    // Decoding comes after the split, so an escaped colon in the user name is not taken for the
    // separator.
    result.user = percent_decoded(login.substr(0, colon));
    if (colon != std::string_view::npos)
        result.password = percent_decoded(login.substr(colon + 1));
    result.address = std::string(address.substr(0, host_start));
    result.address += address.substr(host_start + at + 1);
    result.found = true;
    return result;
}

namespace {

// The characters browsers escape beside those outside printable ASCII: in the user
// information, the path and the query of an http address.
constexpr std::string_view escaped_in_user = " \"<>`{}|/:;=@[\\]^";
// No "?" is needed here, since the path passed in ends at the first one.
constexpr std::string_view escaped_in_path = " \"<>`{}";
constexpr std::string_view escaped_in_query = " \"<>'";

// Blanks, control characters and bytes from 0x7F up are escaped whatever the set: a space becomes
// "%20", the byte 0xC3 "%C3". "%" is in none of the sets, so escapes already present are not
// escaped twice.
void append_escaped(std::string& out, std::string_view text, std::string_view escaped) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || escaped.find(c) != std::string_view::npos) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct idn2_deleter {
    void operator()(char* text) const noexcept { idn2_free(text); }
};

// A host name as the resolver and the server's Host header take it: IDNA2008 with the
// mapping browsers apply (UTS 46, non-transitional).
std::string ascii_host(std::string_view host) {
    // An ASCII host skips the conversion and keeps its case.
    if (is_ascii(host))
        return std::string(host);
    char* converted = nullptr;
    const int code = idn2_to_ascii_8z(std::string(host).c_str(), &converted,
                                      IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    // Takes ownership before the result code is looked at, so every return below frees the buffer.
    // When conversion fails, the host is used unconverted.
    const std::unique_ptr<char, idn2_deleter> owner(converted);
    if (code != IDN2_OK || !converted)
        return std::string(host);
    return converted;
}

// Blanks and control characters around the address go; tabs and line ends inside it too.
std::string cleaned_address(std::string_view address) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && blank(address.front()))
        address.remove_prefix(1);
    while (!address.empty() && blank(address.back()))
        address.remove_suffix(1);
    std::string cleaned;
    cleaned.reserve(address.size());
    // Spaces inside stay and are escaped later.
    for (const char c : address)
        if (c != '\t' && c != '\r' && c != '\n')
            cleaned += c;
    return cleaned;
}

// Where the host ends in "host:port" or "[IPv6 address]:port".
size_t host_end(std::string_view host_and_port) {
    // The colons of an IPv6 address must not be taken for the port's: "[::1]:80" ends at 5, after
    // the bracket, and "a.org:80" at the last colon, also 5.
    if (host_and_port.starts_with('[')) {
        const auto bracket = host_and_port.find(']');
        return bracket == std::string_view::npos ? host_and_port.size() : bracket + 1;
    }
    return std::min(host_and_port.rfind(':'), host_and_port.size());
}

void append_authority(std::string& out, std::string_view authority) {
    // The last "@" ends the user information, and earlier ones are escaped: "a@b:c@h" becomes
    // "a%40b:c@h".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view user_info = authority.substr(0, at);
        const auto colon = user_info.find(':');
        append_escaped(out, user_info.substr(0, colon), escaped_in_user);
        if (colon != std::string_view::npos) {
            out += ':';
            append_escaped(out, user_info.substr(colon + 1), escaped_in_user);
        }
        out += '@';
        authority.remove_prefix(at + 1);
    }
    const size_t end = host_end(authority);
    out += ascii_host(authority.substr(0, end));
    append_escaped(out, authority.substr(end), "");
}

} // namespace

std::string request_address(std::string_view utf8_address) {
    const std::string address = cleaned_address(utf8_address);
    const std::string_view text = address;
    const auto scheme_end = text.find("://");
    const size_t authority_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    const size_t authority_end = std::min(text.find_first_of("/?#", authority_start), text.size());
    std::string result(text.substr(0, authority_start));
    result.reserve(text.size() + text.size() / 2);
    append_authority(result, text.substr(authority_start, authority_end - authority_start));
    std::string_view rest = text.substr(authority_end);
    // The fragment is cut before the query is looked for, so a "?" inside it does not start one.
    rest = rest.substr(0, rest.find('#'));
    const auto query = rest.find('?');
    append_escaped(result, rest.substr(0, query), escaped_in_path);
    if (query != std::string_view::npos)
        append_escaped(result, rest.substr(query), escaped_in_query);
    return result;
}

} // namespace orvik
