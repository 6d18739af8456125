#pragma once
// Feed texts for the places that show plain text (the news list, the status bar): markup
// taken out, addresses readable. Texts in and out are the program's windows-1251.

#include <string>
#include <string_view>

namespace orvik {

// A text a feed may have written as markup: tags removed (those that break a line leave a
// space), character references decoded (named, decimal and hexadecimal), line ends and tabs
// as spaces, runs of blanks as one, none around it. A "<" that opens no tag ("a < b") stays.
std::string plain_text(std::string_view markup);

// An address as the user should read it: from the document's encoding (`encoding` as
// convert_to_ansi names it) into the program's text, and percent-escapes of UTF-8 letters
// outside ASCII as those letters, as browsers show them ("/%E6%97%A5" as "/日"). Escapes of
// ASCII characters ("%2F", "%20") and of bytes that form no UTF-8 letter stay as written.
std::string shown_address(std::string_view address, std::string_view encoding = "windows-1251");

} // namespace orvik
