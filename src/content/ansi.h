#pragma once
// Russian texts in the source are written in UTF-8; the program keeps text in
// windows-1251. `ansi` turns a source literal into the program's bytes.

#include <string>
#include <string_view>

namespace orvik {

// The windows-1251 bytes of a UTF-8 text, as utf8_to_ansi gives them: ansi("Лента").
std::string ansi(std::string_view utf8);

} // namespace orvik
