#pragma once
// The program's claim on its directory, with the way a later start asks the running
// program to come forward: the directory's instance_lock, and a local socket named after
// the directory on which the owner listens.

#include "core/instance_lock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QLocalServer;

namespace orvik {

class single_instance : public QObject {
    Q_OBJECT
public:
    // Tries to own `program_dir`; the owner listens for later starts from now on.
    explicit single_instance(const std::string& program_dir, QObject* parent = nullptr);
    ~single_instance() override;

    // False when another running program owns the directory.
    bool owner() const { return lock_.status() != instance_lock::state::in_use; }

    // Runs on the owner, in the main thread, each time a later start asks for it.
    void set_come_forward(std::function<void()> come_forward) {
        come_forward_ = std::move(come_forward);
    }

    // For a later start: asks the owner to come forward. True when it heard the request
    // within `limit_ms`.
    bool ask_owner_to_come_forward(int limit_ms = 2000) const;

    // The text a later start shows and prints: the program is already running on the
    // directory.
    static QString already_running_text(const std::string& program_dir);

private:
    instance_lock lock_;
    QString server_name_;
    QLocalServer* server_ = nullptr;
    std::function<void()> come_forward_;
};

} // namespace orvik
