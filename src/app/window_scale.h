#pragma once
// The scale of the program's windows ("Масштабировать окна программы, %"): the application's
// font at that percentage of what it was before any scaling, and the windows' sizes with it.
// Windows open (or made and hidden) when the scale changes grow or shrink by the change;
// windows shown for the first time later come up at the scale. Applying the same scale
// twice changes nothing. Main thread only.

class QWidget;

namespace orvik {

// Scales fonts and windows to `percent` (0 counts as 100). `main`, when given, is the
// window that comes back at the size the user left it: it follows a change of the scale,
// but is never scaled for its first showing.
void scale_program_windows(int percent, QWidget* main = nullptr);

// A window that keeps the size it was given when it first shows (the main window, whose
// size is restored from the last run): the first scaling takes its size as standing at the
// scale; it follows later changes of the scale. Best called before it first shows.
void keep_window_size(QWidget& window);

// The scale last applied, 100 before any.
int program_windows_scale();

} // namespace orvik
