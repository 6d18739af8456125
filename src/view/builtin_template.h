#pragma once
// The page template used until a template file is loaded, in windows-1251.

#include <string>

namespace orvik {

const std::string& builtin_template();

} // namespace orvik
