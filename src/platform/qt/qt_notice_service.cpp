#include "platform/qt/qt_notice_service.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace platform::qt {

namespace {

const QString service_name = QStringLiteral("org.freedesktop.Notifications");
const QString service_path = QStringLiteral("/org/freedesktop/Notifications");
// How long a notice stays, in milliseconds: long enough to be read beside other work.
constexpr int shown_ms = 10000;

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(service_name, service_path, service_name, method);
}

} // namespace

qt_notice_service::qt_notice_service(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void qt_notice_service::ask_capabilities(std::function<void(capabilities)> answer) {
    if (!bus_.isConnected()) {
        answer(std::nullopt);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    answer(std::nullopt);
                    return;
                }
                std::vector<std::string> names;
                for (const QString& name : reply.value())
                    names.push_back(name.toStdString());
                answer(std::move(names));
            });
}

void qt_notice_service::notify(const std::string& summary, const std::string& body,
                               std::function<void(bool taken)> taken) {
    if (!bus_.isConnected()) {
        taken(false);
        return;
    }
    QDBusMessage message = call("Notify");
    // The desktop entry names the program, so the desktop shows its icon and settings.
    const QVariantMap hints{{"desktop-entry", QStringLiteral("orvik-rss")}};
    message << QStringLiteral("Orvik RSS Aggregator") << 0u << QStringLiteral("orvik-rss")
            << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
            << hints << shown_ms;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [taken = std::move(taken)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                taken(!done->isError());
            });
}

} // namespace platform::qt
