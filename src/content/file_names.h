#pragma once
// Names of the files that hold a feed's downloaded document and its generated page,
// made from the feed's address. The names never contain a path separator.

#include <string>
#include <string_view>

namespace orvik {

namespace xml {
class node;
} // namespace xml

// The longest base name: with ".html" and the temporary suffix of an atomic write
// (".tmp-" and six characters) it still fits in a file name of 255 bytes.
inline constexpr size_t longest_file_name = 255 - 5 - 11;

// The base name: references decoded, a leading "http://" dropped, and "/", ":", ";",
// "?", "&", "%" (and zero bytes) replaced by ".". A name longer than longest_file_name is
// cut and ends in a hash of the whole name, so distinct addresses stay distinct.
std::string url_to_file_name(std::string_view url);

// The base name of a feed whose plain name another feed of its list has: the plain name
// (cut earlier when it would not leave room), "." and the suffix. An empty or malformed
// suffix gives the plain name.
std::string url_to_file_name(std::string_view url, std::string_view suffix);

// A suffix that sets a feed's files apart from another's with the same plain name: eight
// hexadecimal digits of a hash of the address, the feed's own login and, when an earlier
// attempt's suffix was taken too, the attempt's number. The same for every run.
std::string file_name_suffix(std::string_view url, std::string_view user, unsigned attempt = 0);
// True for a text file_name_suffix could have made; a feed list read from elsewhere may
// hold anything.
bool is_file_name_suffix(std::string_view suffix);

// Base name + ".xml", to put after the feeds directory path.
std::string document_file_name(std::string_view url);
// Base name + ".html", to put after the pages directory path.
std::string page_file_name(std::string_view url);

// The same for an "outline" element of the feed list, from its "xmlUrl" attribute and the
// suffix in its "fileSuffix" attribute.
std::string document_file_name(const orvik::xml::node& outline);
std::string page_file_name(const orvik::xml::node& outline);

} // namespace orvik
