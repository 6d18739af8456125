#pragma once
// The one pair of conversions between the program's windows-1251 text and Qt's strings.

#include <QString>
#include <string>
#include <string_view>

namespace platform::qt {

QString to_qt(std::string_view ansi_text);
std::string from_qt(const QString& text);

} // namespace platform::qt
