#pragma once
// The freedesktop notification service (org.freedesktop.Notifications) over Qt D-Bus. Every
// call is asynchronous: a service that is slow or gone never holds the window.

#include "platform/desktop_notices.h"

#include <QDBusConnection>
#include <QObject>

namespace platform::qt {

class qt_notice_service final : public QObject, public notice_service {
    Q_OBJECT
public:
    // `bus` is the user's session bus in the program; the tests give a private one.
    explicit qt_notice_service(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    void ask_capabilities(std::function<void(capabilities)> answer) override;
    void notify(const std::string& summary, const std::string& body,
                std::function<void(bool taken)> taken) override;

private:
    QDBusConnection bus_;
};

} // namespace platform::qt
