#pragma once
// Desktop notices: sent to the desktop's notification service whenever one answers, the
// tray's balloon only where none does. The service is an interface (the Qt one speaks the
// freedesktop protocol over D-Bus); texts here are UTF-8 and plain, as the user should read
// them. Main thread only; the service answers later, on the main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct notice {
    std::string title; // UTF-8, plain text
    std::string body;  // UTF-8, plain text
};

// `text` written in the body markup the freedesktop service reads, so that it shows as it
// stands: "<b>", "&amp;" and "<img src=...>" in a feed's title stay letters.
std::string notice_markup(std::string_view text);

class notice_service {
public:
    virtual ~notice_service() = default;
    // What the running service can do ("body-markup", ...), or nothing when no service
    // answered.
    using capabilities = std::optional<std::vector<std::string>>;
    virtual void ask_capabilities(std::function<void(capabilities)> answer) = 0;
    // Shows a notice; `taken` is told whether the service took it.
    virtual void notify(const std::string& summary, const std::string& body,
                        std::function<void(bool taken)> taken) = 0;
};

class desktop_notices {
public:
    // `service` may be null (no bus); `fallback` shows a notice the service did not take
    // (the tray's balloon), and may be empty.
    desktop_notices(notice_service* service, std::function<void(const notice&)> fallback);

    void show(const notice& shown);

private:
    void send(const notice& shown, const notice_service::capabilities& can);
    void fall_back(const notice& shown);

    notice_service* service_;
    std::function<void(const notice&)> fallback_;
};

} // namespace platform
