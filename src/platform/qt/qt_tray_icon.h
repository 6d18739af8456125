#pragma once
// The notification area icon over QSystemTrayIcon (a StatusNotifierItem on current
// desktops, the old system tray elsewhere).

#include "platform/tray_icon.h"

#include <QIcon>
#include <QObject>
#include <functional>
#include <map>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace platform::qt {

class qt_tray_icon final : public QObject, public tray_host {
    Q_OBJECT
public:
    // `images` are the still images by index, `frames` the animation; `menu` is the icon's
    // context menu, shown by the desktop.
    qt_tray_icon(std::map<int, QIcon> images, std::vector<QIcon> frames, QMenu* menu,
                 std::function<void()> restore, QObject* parent = nullptr);
    ~qt_tray_icon() override;

    tray_icon& icon() { return icon_; }
    QSystemTrayIcon* system_icon() const { return tray_; }

    void show_icon(bool visible) override;
    void set_image(int index, bool animation_frame) override;
    void set_tool_tip(const std::string& text) override;
    void start_animation_timer(bool running) override;
    void restore() override;
    void show_menu() override;

private:
    std::map<int, QIcon> images_;
    std::vector<QIcon> frames_;
    QMenu* menu_;
    std::function<void()> restore_;
    QSystemTrayIcon* tray_;
    QTimer* animation_;
    tray_icon icon_{*this};
};

} // namespace platform::qt
