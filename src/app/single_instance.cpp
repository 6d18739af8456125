#include "app/single_instance.h"

#include "platform/qt/qt_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace orvik {

namespace {

constexpr char come_forward_request = 'F';

// One name per user and directory: the same directory written two ways gives one name.
QString socket_name(const std::string& program_dir) {
    std::error_code error;
    // Resolves links and ".." and accepts a path whose last parts do not exist; on an error the
    // path is used as given.
    std::filesystem::path dir = std::filesystem::weakly_canonical(program_dir, error);
    if (error)
        dir = program_dir;
    // Hashing keeps slashes out of the name and its length short, as socket paths are tightly
    // limited: for user 1000 it is 31 characters, 16 of them hash digits.
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray::fromStdString(dir.lexically_normal().string()), QCryptographicHash::Sha1);
    return QString("orvik-rss-%1-%2")
        .arg(::getuid())
        .arg(QString::fromLatin1(hash.toHex().left(16)));
}

} // namespace

single_instance::single_instance(const std::string& program_dir, QObject* parent)
    : QObject(parent), lock_(program_dir), server_name_(socket_name(program_dir)) {
    // owner() is false only for in_use, so a lock in some third state still counts as owning but
    // gets no server.
    if (lock_.status() != instance_lock::state::acquired)
        return;
    // A socket left by a program that crashed is stale: the lock says nobody listens.
    QLocalServer::removeServer(server_name_);
    server_ = new QLocalServer(this);
    // Has to be set before listen() to take effect; it admits only the same user's processes.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(server_name_))
        return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting callers, so the queue is emptied.
        while (QLocalSocket* caller = server_->nextPendingConnection()) {
            connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            connect(caller, &QLocalSocket::readyRead, this, [this, caller] {
                if (!caller->readAll().contains(come_forward_request))
                    return;
                // The answer goes out before come_forward_ runs, so a slow window does not use up
                // the caller's waiting time.
                caller->write("ok");
                caller->flush();
                if (come_forward_)
                    come_forward_();
            });
        }
    });
}

single_instance::~single_instance() = default;

bool single_instance::ask_owner_to_come_forward(int limit_ms) const {
    QLocalSocket socket;
    // The blocking waits need no event loop. `limit_ms` bounds each of the three separately.
    socket.connectToServer(server_name_);
    if (!socket.waitForConnected(limit_ms))
        return false;
    socket.write(QByteArray(1, come_forward_request));
    if (!socket.waitForBytesWritten(limit_ms))
        return false;
    return socket.waitForReadyRead(limit_ms) && socket.readAll() == "ok";
}

QString single_instance::already_running_text(const std::string& program_dir) {
    return platform::qt::qt_text("single_instance",
                                 "Orvik RSS Aggregator уже работает с каталогом %1.\n"
                                 "Вторая копия программы не запущена: две копии перезаписывали бы "
                                 "список каналов и настройки друг друга.")
        .arg(QDir::toNativeSeparators(QFile::decodeName(program_dir.c_str())));
}

} // namespace orvik
