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
    std::string out;
    size_t copied = 0;
    size_t p = 0;
    for (;;) {
        const size_t found = html.find(pattern, p);
        if (found == std::string::npos)
            break;
        p = found + pattern.size();
        if (p < html.size() && (html[p] == '"' || html[p] == '\''))
            ++p;
        const size_t end = html.find_first_of("\"' >", p);
        if (end == std::string::npos)
            continue;
        const std::string_view value(html.data() + p, end - p);
        if (value.starts_with(plain_scheme))
            continue;
        out.append(html, copied, p - copied);
        out += absolute_link(value, base);
        copied = p = end;
    }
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

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

void make_links_absolute(std::string& html, std::string_view base) {
    make_values_absolute(html, "href=", base);
    make_values_absolute(html, "img src=", base);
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
    const auto authority = address.substr(host_start, authority_end - host_start);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return result;
    const auto login = authority.substr(0, at);
    const auto colon = login.find(':');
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
constexpr std::string_view escaped_in_path = " \"<>`{}";
constexpr std::string_view escaped_in_query = " \"<>'";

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
    if (is_ascii(host))
        return std::string(host);
    char* converted = nullptr;
    const int code = idn2_to_ascii_8z(std::string(host).c_str(), &converted,
                                      IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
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
    for (const char c : address)
        if (c != '\t' && c != '\r' && c != '\n')
            cleaned += c;
    return cleaned;
}

// Where the host ends in "host:port" or "[IPv6 address]:port".
size_t host_end(std::string_view host_and_port) {
    if (host_and_port.starts_with('[')) {
        const auto bracket = host_and_port.find(']');
        return bracket == std::string_view::npos ? host_and_port.size() : bracket + 1;
    }
    return std::min(host_and_port.rfind(':'), host_and_port.size());
}

void append_authority(std::string& out, std::string_view authority) {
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
    rest = rest.substr(0, rest.find('#'));
    const auto query = rest.find('?');
    append_escaped(result, rest.substr(0, query), escaped_in_path);
    if (query != std::string_view::npos)
        append_escaped(result, rest.substr(query), escaped_in_query);
    return result;
}

} // namespace orvik
