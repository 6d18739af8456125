#include "platform/qt/qt_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform::qt {

namespace {

constexpr std::uint32_t system_color_flag = 0x80000000u;

// The system colour numbers the program stores, in the palette of the desktop.
QPalette::ColorRole system_color_role(std::uint32_t number) {
    switch (number) {
    case 5: // window background
        return QPalette::Base;
    case 8: // window text
        return QPalette::Text;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15: // button face
        return QPalette::Button;
    case 18:
        return QPalette::ButtonText;
    default:
        return QPalette::Window;
    }
}

} // namespace

QColor from_window_color(std::int32_t color) {
    const auto word = static_cast<std::uint32_t>(color);
    if (word & system_color_flag)
        return QGuiApplication::palette().color(system_color_role(word & 0xFFu));
    return QColor(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
}

} // namespace platform::qt
