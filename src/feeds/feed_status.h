#pragma once
// A download's outcome as a code, from which the feed's status text is made: in the chosen
// language for the window, in Russian for the feed list's lastFailure (which readers of the
// list rely on). The code travels beside the text as lastFailureCode.

#include <string>
#include <string_view>

namespace orvik {

class feed_t;

// The codes; arguments follow a code after '|' ("updated|1234"), and a status of several
// parts joins their codes with ';' ("http_error|503;retry_wait|16.12.2026 10:00:00").
namespace status_codes {
inline constexpr std::string_view downloading = "downloading";
inline constexpr std::string_view unchanged = "unchanged";
inline constexpr std::string_view updated = "updated"; // |bytes received
inline constexpr std::string_view load_error = "load_error";
inline constexpr std::string_view no_data = "no_data";
inline constexpr std::string_view bad_data = "bad_data";
inline constexpr std::string_view not_found = "not_found";
inline constexpr std::string_view retry_wait = "retry_wait"; // |the date asked for
inline constexpr std::string_view http_error = "http_error"; // |the HTTP status
inline constexpr std::string_view too_complex = "too_complex";
// A transfer that failed, as the network library said.
inline constexpr std::string_view timeout = "timeout";
inline constexpr std::string_view timeout_after = "timeout_after"; // |seconds
inline constexpr std::string_view cannot_connect = "cannot_connect";
inline constexpr std::string_view bad_address = "bad_address";
inline constexpr std::string_view host_not_found = "host_not_found";
inline constexpr std::string_view proxy_not_found = "proxy_not_found";
inline constexpr std::string_view proxy_refused = "proxy_refused";
inline constexpr std::string_view certificate_rejected = "certificate_rejected";
inline constexpr std::string_view secure_connection_failed = "secure_connection_failed";
inline constexpr std::string_view certificate_error = "certificate_error";
inline constexpr std::string_view too_many_redirects = "too_many_redirects";
inline constexpr std::string_view got_nothing = "got_nothing";
inline constexpr std::string_view connection_broken = "connection_broken";
inline constexpr std::string_view not_http = "not_http";
inline constexpr std::string_view bad_compression = "bad_compression";
inline constexpr std::string_view access_denied = "access_denied";
inline constexpr std::string_view aborted = "aborted";
inline constexpr std::string_view network_error = "network_error"; // |the library's code
inline constexpr std::string_view answer_too_large = "answer_too_large";
inline constexpr std::string_view document_too_large = "document_too_large"; // |megabytes
// A file the download could not write; the argument is the reason's code, its own argument
// after '/' ("write_document|error_named/EBUSY").
inline constexpr std::string_view write_document = "write_document";
inline constexpr std::string_view write_page = "write_page";
// The reasons.
inline constexpr std::string_view no_space = "no_space";
inline constexpr std::string_view no_permission = "no_permission";
inline constexpr std::string_view read_only = "read_only";
inline constexpr std::string_view no_folder = "no_folder";
inline constexpr std::string_view file_in_place = "file_in_place";
inline constexpr std::string_view folder_in_place = "folder_in_place";
inline constexpr std::string_view name_too_long = "name_too_long";
inline constexpr std::string_view file_too_large = "file_too_large";
inline constexpr std::string_view io_error = "io_error";
inline constexpr std::string_view too_many_files = "too_many_files";
inline constexpr std::string_view error_named = "error_named"; // |the error's name or number
} // namespace status_codes

// The code's name, without its arguments.
std::string_view status_code_name(std::string_view code);

// The status text of `code` in the chosen language (windows-1251), its parts joined by a
// space; empty when a part is a code the program does not know (a list from a later
// version), whose stored text then stands.
std::string status_text(std::string_view code);
// The same in Russian, as the list stores it.
std::string russian_status_text(std::string_view code);

// Sets the feed's status and its code together.
void set_status(feed_t& record, std::string_view code);
// A status the program has no code for (a server's own words): the text alone.
void set_status_text(feed_t& record, std::string text);

} // namespace orvik
