#include "local_hosts_only.h"

#include <QHostAddress>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <gtest/gtest.h>
#include <utility>

namespace gui_test {
namespace {

bool leaves_the_machine(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" &&
        scheme != "ftp")
        return false; // file:, data:, feed:, about: and the like
    const QString host = url.host();
    if (host == "localhost")
        return false;
    const QHostAddress address(host);
    return address.isNull() || !address.isLoopback();
}

std::string current_test() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "(between tests)";
}

// Fails the test during which the engine asked for another host.
class stray_check final : public ::testing::EmptyTestEventListener {
public:
    explicit stray_check(local_hosts_only& interceptor) : interceptor_(interceptor) {}
    void OnTestEnd(const ::testing::TestInfo&) override { check(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { check(); }

private:
    void check() {
        for (const std::string& stray : interceptor_.take_strays())
            ADD_FAILURE() << "the web engine asked for a host outside the machine: " << stray;
    }
    local_hosts_only& interceptor_;
};

} // namespace

void local_hosts_only::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (!leaves_the_machine(url))
        return;
    info.block(true);
    std::lock_guard lock(mutex_);
    strays_.push_back(current_test() + ": " + url.toString().toStdString());
}

std::vector<std::string> local_hosts_only::take_strays() {
    std::lock_guard lock(mutex_);
    return std::exchange(strays_, {});
}

local_hosts_only& local_hosts() {
    static local_hosts_only interceptor;
    return interceptor;
}

void require_local_hosts() {
    local_hosts_only& interceptor = local_hosts();
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&interceptor);
    ::testing::UnitTest::GetInstance()->listeners().Append(new stray_check(interceptor));
}

} // namespace gui_test
