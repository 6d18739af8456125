// Where the main window appears: its size and place kept between runs, and kept on a
// screen that is there.

#include "app/main_form.h"

#include "core/window_geometry.h"
#include "session/session.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace orvik {

namespace {

constexpr int first_width = 1280, first_height = 860;

} // namespace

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
    // The first start: most of the primary screen, no more than a reader needs, centred, so
    // that the frame and its title bar are on the screen whatever their size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect inside(QPoint(), QSize(std::min(area.width() * 4 / 5, first_width),
                                     std::min(area.height() * 4 / 5, first_height)));
        inside.moveCenter(area.center());
        setGeometry(inside);
    }
    show();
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
