#pragma once
// Every request the web engine makes in the GUI tests must stay on this machine: a request
// for any other host is blocked, and recorded with the test that made it.

#include <QWebEngineUrlRequestInterceptor>
#include <mutex>
#include <string>
#include <vector>

namespace gui_test {

class local_hosts_only final : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // "test: address" for each request that left the machine, since the last take.
    std::vector<std::string> take_strays();

private:
    std::mutex mutex_;
    std::vector<std::string> strays_;
};

// Installs the check on the default profile and fails each test that asked for another host.
void require_local_hosts();
// The check require_local_hosts installed.
local_hosts_only& local_hosts();

} // namespace gui_test
