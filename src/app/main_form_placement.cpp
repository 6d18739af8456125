// Where the main window appears: its size and place kept between runs, and kept on a
// screen that is there.

#include "app/main_form.h"

#include "core/window_geometry.h"
#include "session/session.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace orvik {

void TMainForm::show_at_start() {
    if (!starts_minimized()) {
        show_placed();
    } else if (!tray_available()) {
        // No notification area to come back from: minimised to the task bar instead.
        show_placed();
        showMinimized();
    }
}

void TMainForm::show_placed() {
    const std::string stored = load_window_geometry(program_.core.program_dir);
    // Qt moves a restored window that would be off every screen back onto one.
    if (!stored.empty() &&
        restoreGeometry(QByteArray(stored.data(), static_cast<qsizetype>(stored.size())))) {
        show();
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame, not only the inside, must fit: a window placed by its inside at the
        // screen's top has its title bar above the edge once it is restored from maximised.
        // Where the platform knows the frame before showing, the size leaves room for it.
        const QRect area = screen->availableGeometry();
        create();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        resize(area.size().shrunkBy(frame));
        move(area.topLeft()); // a top-level window's position is its frame's
    }
    // Without a window manager to maximise it, the window already takes the screen.
    showMaximized();
}

void TMainForm::come_forward() {
    if (!shown_once_) {
        show_placed();
    } else {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
}

void TMainForm::store_placement() {
    if (!shown_once_)
        return;
    const QByteArray geometry = saveGeometry();
    save_window_geometry(program_.core.program_dir,
                         std::string_view(geometry.constData(), geometry.size()));
}

} // namespace orvik
