// Draws the main window while a sync runs into a PNG, the sync's progress in the status bar,
// for the pictures of docs/ (scripts/screenshot-sync-options). The program's home is
// ORVIK_HOME; the account is the one given, the password from ORVIK_SYNC_PASSWORD as for
// orvik-tool sync. The window first takes the server's feeds and downloads them; then the
// server's answers are held back by a slow relay of this program's own, so that a step of
// the next sync stays in the status bar long enough to be drawn.
//   sync_status_screenshot OUT.png --server URL --user NAME

#include "app/main_form.h"
#include "core/settings.h"
#include "feeds/feed_node.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <string>
#include <thread>

namespace {

bool wait(const std::function<bool()>& done, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QString status(orvik::TMainForm& form, int panel) {
    return platform::qt::to_qt(form.status_panel(panel));
}

bool sync_ended(orvik::TMainForm& form) {
    return status(form, 1).startsWith(QString::fromUtf8("Синхронизация: добавлено")) ||
           status(form, 2).startsWith(QString::fromUtf8("Синхронизация не удалась"));
}

// Passes the API's requests on to the server, each after `delay`.
class slow_relay {
public:
    slow_relay(const std::string& server_address) : target_(server_address) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Post(
            R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms.load()));
                httplib::Client client(target_host());
                client.set_read_timeout(30);
                const auto answer = client.Post(target_path() + request.matches[1].str(),
                                                request.body, "application/json");
                if (!answer) {
                    response.status = 502;
                    return;
                }
                response.status = answer->status;
                response.set_content(answer->body, answer->get_header_value("Content-Type"));
            });
        serving_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~slow_relay() {
        server_.stop();
        serving_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    std::atomic<int> delay_ms{0};

private:
    // "http://host:port/path/": "http://host:port" and "/path/".
    std::string target_host() const {
        return target_.substr(0, target_.find('/', target_.find("//") + 2));
    }
    std::string target_path() const {
        const std::string path = target_.substr(target_host().size());
        return path.ends_with('/') ? path : path + "/";
    }

    std::string target_;
    httplib::Server server_;
    int port_ = 0;
    std::thread serving_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::qt::prepare_headless_web_engine();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvik RSS Aggregator");
    std::string server, user;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc)
            server = argv[++i];
        else if (arg == "--user" && i + 1 < argc)
            user = argv[++i];
    }
    const char* password = std::getenv("ORVIK_SYNC_PASSWORD");
    if (argc < 2 || server.empty() || user.empty() || !password) {
        std::fprintf(stderr, "usage: ORVIK_SYNC_PASSWORD=... sync_status_screenshot OUT.png "
                             "--server URL --user NAME\n");
        return 2;
    }
    slow_relay relay(server);

    orvik::session program(orvik::find_program_dir());
    {
        orvik::proxy_lock_ptr<orvik::settings> values(program.core.app_settings);
        values->sync_enabled = true;
        values->sync_server = relay.address();
        values->sync_user = user;
        values->sync_password = password;
    }
    orvik::TMainForm form(program, {});
    form.set_selection_delay(0);
    form.resize(1000, 640);
    form.show();
    // The start's sync brings the server's feeds; a refresh downloads them and syncs again.
    if (!wait([&] { return sync_ended(form); }, 60000)) {
        std::fprintf(stderr, "the first sync did not end\n");
        return 1;
    }
    form.set_status_panel(1, "");
    form.set_status_panel(2, "");
    form.action("MTRefreshAllFeedsAction")->trigger();
    if (!wait([&] { return sync_ended(form); }, 60000)) {
        std::fprintf(stderr, "the refresh and its sync did not end\n");
        return 1;
    }
    platform::tree_view& tree = form.feed_tree();
    for (platform::tree_node* node = tree.first(); node; node = node->next())
        if (!orvik::is_folder_node(*node)) {
            tree.select(node);
            break;
        }
    form.tree_widget()->expandAll();
    wait([&] { return form.news_list().size() > 0; }, 5000);
    if (form.news_list().size() > 1)
        form.news_list().select(&form.news_list()[1]);

    relay.delay_ms = 700;
    form.set_status_panel(1, "");
    form.set_status_panel(2, "");
    form.action("SyncAction")->trigger();
    // A step of the sync's own past the login: the command's first word and the login say
    // less of what it does.
    const bool stepping = wait(
        [&] {
            const QString now = status(form, 1);
            return now.startsWith(QString::fromUtf8("Синхронизация: ")) &&
                   !now.endsWith(QString::fromUtf8("вход на сервер")) && !sync_ended(form);
        },
        30000);
    if (!stepping) {
        std::fprintf(stderr, "no step of the sync in the status bar: %s\n",
                     qPrintable(status(form, 1)));
        return 1;
    }
    std::printf("%s\n", qPrintable(status(form, 1)));
    const bool saved = form.grab().save(QString::fromLocal8Bit(argv[1]));
    relay.delay_ms = 0;
    wait([&] { return sync_ended(form); }, 60000);
    form.close_with_alt_held();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
