#pragma once
// The one pair of conversions between the program's windows-1251 text and Qt's strings.
// Characters windows-1251 lacks travel as references inside the program (see
// content/character_references.h) and as themselves in Qt.

#include <QCoreApplication>
#include <QString>
#include <string>
#include <string_view>

namespace platform::qt {

QString to_qt(std::string_view ansi_text);
std::string from_qt(const QString& text);
// A page for the web engine: byte for byte, the engine reads its references itself.
QString html_to_qt(std::string_view ansi_html);
// A window's own caption or message, written in UTF-8 in the source.
inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// A window's text in the chosen language: its catalogue context and its Russian source.
inline QString qt_text(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}
// The same where the source says more than one thing: `disambiguation` picks the meaning, and
// the source's plain translation stands where the catalogue has none for it.
inline QString qt_text(const char* context, const char* source, const char* disambiguation) {
    return QCoreApplication::translate(context, source, disambiguation);
}
// The program's text in UTF-8, as libraries outside the program take it.
inline std::string to_utf8(std::string_view ansi_text) {
    return to_qt(ansi_text).toStdString();
}
// The same caption in the program's windows-1251, for the platform layer's dialogs.
inline std::string ansi_text(const char* utf8) {
    return from_qt(text(utf8));
}

} // namespace platform::qt
