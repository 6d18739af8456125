/*
 * Converts between the program's text and Qt's strings by way of UTF-8, the form that both Qt and
 * the content functions take.
 */
#include "platform/qt/qt_text.h"

#include "content/character_references.h"
#include "content/encoding.h"

namespace platform::qt {

namespace {

QString from_utf8(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

QString to_qt(std::string_view ansi_text) {
    return from_utf8(orvik::text_to_utf8(ansi_text));
}

std::string from_qt(const QString& text) {
    // Kept in a variable because the view passed on below points into its bytes.
    const QByteArray utf8 = text.toUtf8();
    return orvik::text_from_utf8(
        std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString html_to_qt(std::string_view ansi_html) {
    return from_utf8(orvik::ansi_to_utf8(ansi_html));
}

} // namespace platform::qt
