#include "app/window_scale.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// The scale a window's present size stands at.
const char* const scale_property = "orvik_window_scale";
const char* const unscaled_font_property = "orvik_unscaled_font";
// A window whose first size is its own (restored from the last run), not the scale's.
const char* const keeps_size_property = "orvik_keeps_size";
// The window's size at 100 % (fractional), and the size the last scaling gave it: while
// the window still has that size, the next scaling starts from the first, so that a scale
// and its way back end where they began even when the screen cut the size in between.
const char* const base_size_property = "orvik_base_size";
const char* const scaled_size_property = "orvik_scaled_size";

int current_percent = 100;

bool is_scaled_window(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// The size no larger than the screen's free area with the window's frame around it, and
// the frame moved onto that area.
void keep_on_screen(QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    wanted = wanted.boundedTo(area.size() - frame).expandedTo(QSize(1, 1));
    window.resize(wanted);
    if (!window.isVisible())
        return;
    QRect outer(window.frameGeometry().topLeft(), wanted + frame);
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    if (outer.topLeft() != window.frameGeometry().topLeft())
        window.move(outer.topLeft());
}

void resize_by(QWidget& window, int from_percent, int to_percent) {
    if (from_percent == to_percent || from_percent <= 0)
        return;
    // The desktop gives a maximised or full-screen window its size.
    if (window.isMaximized() || window.isFullScreen())
        return;
    QSizeF base = window.property(base_size_property).toSizeF();
    if (base.isEmpty() || window.property(scaled_size_property).toSize() != window.size())
        base = QSizeF(window.size()) * 100.0 / from_percent;
    const QSizeF wanted = base * to_percent / 100.0;
    keep_on_screen(window, QSize(static_cast<int>(std::lround(wanted.width())),
                                 static_cast<int>(std::lround(wanted.height()))));
    window.setProperty(base_size_property, base);
    window.setProperty(scaled_size_property, window.size());
}

// Windows made after a change of the scale come up at it when they first show.
class first_show_scaler : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto& widget = static_cast<QWidget&>(*watched);
            if (is_scaled_window(widget) && !widget.property(scale_property).isValid() &&
                !widget.property(keeps_size_property).toBool()) {
                resize_by(widget, 100, current_percent);
                widget.setProperty(scale_property, current_percent);
            }
        }
        return false;
    }
};

void watch_first_shows() {
    static first_show_scaler* scaler = nullptr;
    if (scaler)
        return;
    scaler = new first_show_scaler(qApp);
    qApp->installEventFilter(scaler);
}

// Relative to the application's font as it was before any scaling, so that applying the
// same scale twice changes nothing.
void scale_font(int percent) {
    if (!qApp->property(unscaled_font_property).isValid())
        qApp->setProperty(unscaled_font_property, QApplication::font());
    const QFont unscaled = qApp->property(unscaled_font_property).value<QFont>();
    QFont scaled = unscaled;
    if (unscaled.pointSizeF() > 0)
        scaled.setPointSizeF(unscaled.pointSizeF() * percent / 100.0);
    else
        scaled.setPixelSize(std::max(1, unscaled.pixelSize() * percent / 100));
    QApplication::setFont(scaled);
}

} // namespace

void keep_window_size(QWidget& window) {
    window.setProperty(keeps_size_property, true);
}

void scale_program_windows(int percent, QWidget* main) {
    if (percent <= 0)
        percent = 100;
    if (main && !main->property(keeps_size_property).toBool()) {
        // Its size, whatever scaled it before, is the one the user left it at.
        keep_window_size(*main);
        main->setProperty(scale_property, QVariant());
    }
    scale_font(percent);
    current_percent = percent;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!is_scaled_window(*window))
            continue;
        const QVariant scaled = window->property(scale_property);
        if (scaled.isValid())
            resize_by(*window, scaled.toInt(), percent);
        else if (window->property(keeps_size_property).toBool())
            ; // its size stands at this scale already
        else if (!window->isVisible())
            resize_by(*window, 100, percent); // made and kept hidden: from its first size
        else
            continue; // shown before any scaling: its size is whatever it was given
        window->setProperty(scale_property, percent);
    }
    watch_first_shows();
}

int program_windows_scale() {
    return current_percent;
}

} // namespace orvik
