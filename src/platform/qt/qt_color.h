#pragma once
// The program keeps colours as the window system did: red + green*256 + blue*65536, or,
// with the top bit set, the number of a system colour (0x80000005 is the window
// background). Only the Qt side turns them into QColor.

#include <QColor>
#include <cstdint>

namespace platform::qt {

// The colour of a program colour word; system colours come from the application palette.
QColor from_window_color(std::int32_t color);

} // namespace platform::qt
