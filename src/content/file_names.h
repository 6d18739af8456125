#pragma once
// Names of the files that hold a feed's downloaded document and its generated page,
// made from the feed's address. The names never contain a path separator.

#include <string>
#include <string_view>

namespace orvik {

namespace xml {
class node;
} // namespace xml

// The base name: references decoded, a leading "http://" dropped, and "/", ":", ";",
// "?", "&", "%" (and zero bytes) replaced by ".". A name too long for a file system
// is cut and ends in a hash of the whole name, so distinct addresses stay distinct.
std::string url_to_file_name(std::string_view url);

// Base name + ".xml", to put after the feeds directory path.
std::string document_file_name(std::string_view url);
// Base name + ".html", to put after the pages directory path.
std::string page_file_name(std::string_view url);

// The same for an "outline" element of the feed list, from its "xmlUrl" attribute.
std::string document_file_name(const orvik::xml::node& outline);
std::string page_file_name(const orvik::xml::node& outline);

} // namespace orvik
