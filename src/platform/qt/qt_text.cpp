#include "platform/qt/qt_text.h"

#include "content/encoding.h"

namespace platform::qt {

QString to_qt(std::string_view ansi_text) {
    const std::string utf8 = orvik::ansi_to_utf8(ansi_text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string from_qt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return orvik::utf8_to_ansi(
        std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace platform::qt
