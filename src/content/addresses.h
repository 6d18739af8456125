#pragma once
// Helpers for web addresses found in feeds and downloaded pages.

#include <string>
#include <string_view>

namespace orvik {

// Host of the blog service's mobile reading pages, used by convert_blog_url.
inline constexpr std::string_view blog_mobile_host = "https://m.livejournal.com";

// Prefixes the values of `href=` and `img src=` that do not begin with "http://" with
// the base address (the page's own address, with "http://" added when it lacks it).
void make_links_absolute(std::string& html, std::string_view base);

// A reference (a link as a feed writes it) resolved against a base address as browsers
// resolve links: a reference with a scheme stays as it is, "//host/x" takes the base's
// scheme, "/x" its scheme and host, "x", "?q" and "#f" its directories, query or whole
// address; "." and ".." segments are removed. An empty reference or base gives the
// reference; a base without a scheme (itself relative) gives a reference resolved as far
// as it goes, to be resolved again against the next base. Blanks around the reference are
// dropped. Bytes are kept as written (references such as "&amp;" included).
std::string resolve_address(std::string_view base, std::string_view reference);

// Every href and src attribute of the markup's tags whose value has no scheme resolved
// against `base` (resolve_address); values that begin with "#" point into the page and stay.
// Nothing changes without a base.
void resolve_markup_links(std::string& html, std::string_view base);

// Whether the address names its scheme ("http:", "mailto:"...), so that nothing resolves it.
bool has_scheme(std::string_view address);

// The first name of the host: "http://www.name.tld/feed" gives "name".
std::string site_name(std::string_view address);

// A blog service address (user feed or post) as its mobile reading address; any other
// address is returned unchanged.
std::string convert_blog_url(std::string_view address);

// An address with a login written into it ("http://user:password@host/..."), split into
// the address without it and the login, percent-escapes decoded. `found` is false (and the
// address as given) when it holds none.
struct address_login {
    std::string address;
    std::string user;
    std::string password;
    bool found = false;
};
address_login split_address_login(std::string_view address);

// A UTF-8 address as a browser puts it on the wire: the host in its ASCII (punycode) form,
// every byte of the rest outside printable ASCII, and the few characters browsers escape
// there (a space among them), percent-encoded; tabs and line ends inside and blanks around
// it dropped, and the fragment left out, since it never goes to the server. Escapes already
// written stay as they are. A host that has no ASCII form is left as it is.
std::string request_address(std::string_view utf8_address);

} // namespace orvik
