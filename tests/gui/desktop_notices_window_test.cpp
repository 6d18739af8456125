// The window's notices reach a freedesktop notification service on a private session bus
// (a dbus-daemon of the test's own, the service registered by the test), escaped for the
// markup it reads; without a service the tray's balloon is the fallback.

#include "app/main_form.h"
#include "gui_waits.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace {

using gui_test::wait_for;
using orvik::TMainForm;

// What a notification daemon is asked, answered as the freedesktop protocol asks.
class notification_daemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct received {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    QStringList capabilities{"body", "body-markup"};
    std::vector<received> notices;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app_name, uint, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        notices.push_back({app_name, app_icon, summary, body, hints});
        return static_cast<uint>(notices.size());
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
        vendor = "tests";
        version = "1";
        spec_version = "1.2";
        return "test daemon";
    }
};

// A session bus of the test's own: nothing of the machine's services can be started on it.
class private_bus {
public:
    explicit private_bus(const test_support::temp_dir& dir) {
        const std::string config = dir.file("bus.conf");
        test_support::write_bytes(
            config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                    "<busconfig><type>session</type><listen>unix:tmpdir=" +
                        dir.path().string() +
                        "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                        "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>");
        daemon_.start("dbus-daemon", {"--nofork", "--print-address=1",
                                      QString::fromStdString("--config-file=" + config)});
        if (daemon_.waitForReadyRead(10000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~private_bus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    bool running() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

class DesktopNoticesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVIK_HOME", home.path().c_str(), 1);
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    // The test's daemon on the bus as the desktop's notification service.
    void start_daemon() {
        QDBusConnection service = bus.connect("notification-daemon");
        ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &daemon,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
    }

    test_support::temp_dir home;
    private_bus bus{home};
    notification_daemon daemon;
};

// A feed whose title is markup, refreshed while the reader is elsewhere: the service gets
// the notice with the title as text.
TEST_F(DesktopNoticesWindow, ARefreshsNoticeReachesTheServiceWithFeedTitlesAsText) {
    start_daemon();
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    server.Get("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<rss version=\"2.0\"><channel><title>t</title>"
                             "<item><title>one</title><guid>1</guid></item>"
                             "<item><title>two</title><guid>2</guid></item></channel></rss>",
                             "application/rss+xml");
    });
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string list = home.file("feeds.opml");
    test_support::write_bytes(
        list, "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head/><body>"
              "<outline title=\"&lt;b&gt;Bold&lt;/b&gt; &amp; &lt;img src=&quot;file:///etc/"
              "passwd&quot;&gt;\" type=\"rss\" xmlUrl=\"http://127.0.0.1:" +
                  std::to_string(port) + "/feed.xml\"/></body></opml>");
    {
        orvik::session program(orvik::find_program_dir());
        TMainForm form(program, {QString::fromStdString(list)});
        form.use_notice_bus(bus.connect("window"));
        form.set_tray_available([] { return true; });
        form.show();
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        ASSERT_TRUE(wait_for([&] { return !form.window_active(); }));
        form.action("MTRefreshAllFeedsAction")->trigger();
        ASSERT_TRUE(wait_for([&] { return !daemon.notices.empty(); })) << "no Notify call";
        ASSERT_EQ(daemon.notices.size(), 1u);
        const auto& got = daemon.notices[0];
        EXPECT_EQ(got.app, "Orvik RSS Aggregator");
        EXPECT_EQ(got.hints.value("desktop-entry").toString(), "orvik-rss");
        EXPECT_EQ(got.summary, QString::fromUtf8("Новые записи: 2"));
        EXPECT_EQ(got.body, QString::fromUtf8("в 1 канале: &lt;b&gt;Bold&lt;/b&gt; &amp; "
                                              "&lt;img src=\"file:///etc/passwd\"&gt; (2)"));
        EXPECT_EQ(form.balloon_notices(), 0);
        form.close_with_alt_held();
    }
    server.stop();
    serving.join();
}

TEST_F(DesktopNoticesWindow, TheBalloonShowsOnlyWhatNoServiceTook) {
    orvik::session program(orvik::find_program_dir());
    TMainForm form(program, {});
    form.set_tray_available([] { return true; });
    form.use_notice_bus(bus.connect("window"));
    const std::string title = "Новые записи: 1";
    const std::string body = "в 1 канале: <i>a</i> (1)";
    const auto ansi = [](const std::string& utf8) {
        return platform::qt::from_qt(QString::fromStdString(utf8));
    };

    // Nobody on the bus offers the service.
    form.show_notice(ansi(title), ansi(body));
    ASSERT_TRUE(wait_for([&] { return form.balloon_notices() == 1; })) << "no balloon";

    // A service that reads no markup gets the text as it is.
    daemon.capabilities = {"body"};
    start_daemon();
    form.show_notice(ansi(title), ansi(body));
    ASSERT_TRUE(wait_for([&] { return daemon.notices.size() == 1; }));
    EXPECT_EQ(daemon.notices[0].body.toStdString(), body);
    EXPECT_EQ(form.balloon_notices(), 1);
}

} // namespace

#include "desktop_notices_window_test.moc"
