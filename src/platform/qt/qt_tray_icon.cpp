/*
 * Joins the desktop's tray icon to icon_, the object that is told of clicks and animation ticks.
 * Clicks and timer ticks go into icon_, which was given this object as its host; the host methods
 * then carry out what is asked on the Qt icon, the timer and the menu. The pictures stay here, and
 * callers name them by index only.
 */
#include "platform/qt/qt_tray_icon.h"

#include "platform/qt/qt_text.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace platform::qt {

qt_tray_icon::qt_tray_icon(std::map<int, QIcon> images, std::vector<QIcon> frames, QMenu* menu,
                           std::function<void()> restore, QObject* parent)
    : QObject(parent), images_(std::move(images)), frames_(std::move(frames)), menu_(menu),
      restore_(std::move(restore)), tray_(new QSystemTrayIcon(this)), animation_(new QTimer(this)) {
    icon_.set_animation_frames(static_cast<int>(frames_.size()));
    connect(animation_, &QTimer::timeout, this, [this] { icon_.next_frame(); });
    // The desktop shows the menu itself on a right click; the other actions come here.
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                    icon_.mouse(tray_mouse::left_up);
                    break;
                case QSystemTrayIcon::DoubleClick:
                    icon_.mouse(tray_mouse::left_double);
                    break;
                case QSystemTrayIcon::MiddleClick:
                    icon_.mouse(tray_mouse::middle_up);
                    break;
                // A right click arrives as Context and ends here, as the desktop opens the menu
                // for it.
                default:
                    break;
                }
            });
}

qt_tray_icon::~qt_tray_icon() {
    // tray_ is a child object, deleted by the QObject base only after the members here are gone,
    // so the icon is taken down while they still exist.
    tray_->hide();
}

void qt_tray_icon::show_icon(bool visible) {
    tray_->setVisible(visible);
}

// The same index means different pictures: a position in frames_ for the animation (0 to 2 with
// three frames), a key of images_ otherwise. An index without a picture leaves the current icon in
// place.
void qt_tray_icon::set_image(int index, bool animation_frame) {
    if (animation_frame) {
        if (index >= 0 && index < static_cast<int>(frames_.size()))
            tray_->setIcon(frames_[static_cast<std::size_t>(index)]);
        return;
    }
    if (const auto found = images_.find(index); found != images_.end())
        tray_->setIcon(found->second);
}

void qt_tray_icon::set_tool_tip(const std::string& text) {
    tray_->setToolTip(to_qt(text));
}

// A frame lasts 150 ms; starting again while running begins the current one anew.
void qt_tray_icon::start_animation_timer(bool running) {
    if (running)
        animation_->start(150);
    else
        animation_->stop();
}

void qt_tray_icon::restore() {
    if (restore_)
        restore_();
}

// popup() returns at once, without waiting for a choice. The menu is not owned here and may be
// null.
void qt_tray_icon::show_menu() {
    if (menu_)
        menu_->popup(QCursor::pos());
}

} // namespace platform::qt
