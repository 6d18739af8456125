// The main window's icon in the notification area: its images while downloading, its menu,
// and minimising to it. Where the desktop has no notification area, the window is only
// ever minimised to the task bar, so that it can always be brought back.

#include "app/main_form.h"
#include "platform/qt/qt_text.h"

#include "platform/desktop_notices.h"
#include "platform/qt/qt_notice_service.h"
#include "platform/qt/qt_tray_icon.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QWindowStateChangeEvent>

namespace orvik {

using platform::qt::text;

namespace {

constexpr int tray_watch_ms = 2000;

// The tray's image for each state, by the platform icon's index.
int tray_image(tray_state state) {
    return static_cast<int>(state);
}

} // namespace

void TMainForm::build_tray() {
    auto* menu = static_cast<QMenu*>(places_[command_place::tray_menu]);
    std::map<int, QIcon> images{
        {tray_image(tray_state::idle), QIcon(":/icons/tray-12.svg")},
        {tray_image(tray_state::downloading), QIcon(":/icons/tray-busy-0.svg")},
        {tray_image(tray_state::news), QIcon(":/icons/tray-15.svg")}};
    std::vector<QIcon> frames;
    for (int frame = 0; frame < 4; ++frame)
        frames.emplace_back(QString(":/icons/tray-busy-%1.svg").arg(frame));
    tray_ = std::make_unique<platform::qt::qt_tray_icon>(std::move(images), std::move(frames), menu,
                                                         [this] { come_forward(); });
    platform::tray_icon& icon = tray_->icon();
    icon.set_hint(workspace_->tray_hint());
    icon.set_icon_index(tray_image(tray_state_));
    icon.restore_on = platform::tray_message::left_click_up;
    icon.popup_menu_on = platform::tray_message::right_click_up;
    icon.set_hide(program_.values().tray_minimization_enabled);
    icon.set_visible(true);

    // A panel that goes away takes the icon with it: a window hidden behind the icon then
    // comes back minimised.
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
        if (shown_once_ && !exited_ && isHidden() && !tray_available())
            showMinimized();
    });
    watch->start(tray_watch_ms);
}

void TMainForm::apply_shell_settings() {
    const settings& values = program_.values();
    ToolBar1->setVisible(values.windows_tool_bar_visible && !workspace_->enlarged());
    ToolBar1->setToolButtonStyle(values.windows_tool_bar_captions ? Qt::ToolButtonTextUnderIcon
                                                                  : Qt::ToolButtonIconOnly);
    if (tray_)
        tray_->icon().set_hide(values.tray_minimization_enabled);
}

void TMainForm::show_notice(const std::string& title, const std::string& text) {
    const QString heading = platform::qt::to_qt(title);
    const QString body = platform::qt::to_qt(text);
    last_notice_ = heading + "\n" + body;
    if (!notices_)
        use_notice_bus(QDBusConnection::sessionBus());
    notices_->show({heading.toStdString(), body.toStdString()});
}

void TMainForm::use_notice_bus(const QDBusConnection& bus) {
    notices_.reset();
    notice_service_ = std::make_unique<platform::qt::qt_notice_service>(bus);
    notices_ = std::make_unique<platform::desktop_notices>(
        notice_service_.get(), [this](const platform::notice& shown) {
            ++balloon_notices_;
            if (tray_ && tray_available())
                tray_->system_icon()->showMessage(QString::fromStdString(shown.title),
                                                  QString::fromStdString(shown.body),
                                                  QSystemTrayIcon::Information);
        });
}

void TMainForm::set_tray_state(tray_state state) {
    tray_state_ = state;
    if (!tray_)
        return;
    tray_->icon().set_icon_index(tray_image(state));
    tray_->icon().set_animate(state == tray_state::downloading);
}

bool TMainForm::tray_available() const {
    return tray_available_ ? tray_available_() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Minimised with the notification area's setting on, only the icon stays.
void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    if (tray_ && tray_->icon().hide() && tray_available())
        QTimer::singleShot(0, this, [this] {
            if (windowState() & Qt::WindowMinimized)
                hide();
        });
}

// Closing with the minimisation setting on, and starting minimised, end where the user
// can find the window again.
void TMainForm::minimize_out_of_sight() {
    showMinimized();
    if (tray_available())
        hide();
}

} // namespace orvik
