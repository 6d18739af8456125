// Draws the pictures of subscribing by a site's address and of feeds that heal themselves,
// for docs/ (scripts/screenshot-discovery, under Xvfb): the feed dialog's choice of the
// feeds a site's home page declares (subscribe-by-site.png), the tool tip of a feed that
// moved after three refreshes over two days (moved-feed-tip.png), and the view of the feeds
// that need attention (attention-view.png). A site of this program's own on 127.0.0.1 serves
// the pages and feeds; the program's clock is set forward between the refreshes. The
// program's home is ORVIK_HOME, holding feeds.opml.
//   discovery_screenshot OUT_DIR

#include "app/attention_form.h"
#include "app/extract_feed_form.h"
#include "app/feed_form.h"
#include "app/main_form.h"
#include "core/clock.h"
#include "feeds/feed_node.h"
#include "feeds/feed_tree_look.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <fstream>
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

void pause(int ms) {
    wait([] { return false; }, ms);
}

bool save_screen(const QString& path) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

std::string rss(const std::string& title, int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                       "<title>" +
                       title + "</title><link>http://127.0.0.1/</link>";
    for (int i = 1; i <= items; ++i)
        text += "<item><title>" + title + " " + std::to_string(i) +
                "</title><link>http://127.0.0.1/" + std::to_string(i) + "</link></item>";
    return text + "</channel></rss>";
}

// Runs `work` on the modal widget of type T once it shows.
template <class T> void when_shown(QObject* owner, std::function<void(T&)> work) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, work] {
        auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        work(*shown);
    });
    timer->start(50);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: discovery_screenshot OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    httplib::Server site;
    const int port = site.bind_to_any_port("127.0.0.1");
    const std::string root = "http://127.0.0.1:" + std::to_string(port);
    site.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Заметки садовода</title>"
            "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Записи\" "
            "href=\"/feed/\"><link rel=\"alternate\" type=\"application/atom+xml\" "
            "title=\"Комментарии\" href=\"comments/feed\"><link rel=\"alternate\" "
            "type=\"application/feed+json\" title=\"Записи (JSON Feed)\" href=\"feed.json\">"
            "</head><body><p>Добро пожаловать</p></body></html>",
            "text/html; charset=utf-8");
    });
    site.Get("/old/news.xml", [](const httplib::Request&, httplib::Response& response) {
        response.status = 301;
        response.set_header("Location", "/news/feed.xml");
    });
    site.Get("/news/feed.xml", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(rss("Городские новости", 4), "application/rss+xml");
    });
    site.Get("/broken.xml",
             [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
    site.Get("/closed.xml",
             [](const httplib::Request&, httplib::Response& response) { response.status = 410; });
    // Unchanged at every refresh: its last new item stays the one the list remembers.
    site.Get("/quiet.xml",
             [](const httplib::Request&, httplib::Response& response) { response.status = 304; });
    std::thread serving([&] { site.listen_after_bind(); });
    struct stop_serving {
        httplib::Server& site;
        std::thread& serving;
        ~stop_serving() {
            site.stop();
            serving.join();
        }
    } stop{site, serving};

    const std::string home = qEnvironmentVariable("ORVIK_HOME").toStdString();
    {
        std::ofstream list(home + "/feeds.opml", std::ios::binary);
        list << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<opml version=\"1.0\"><head/><body>"
             << "<outline title=\"Городские новости\" xmlUrl=\"" << root
             << "/old/news.xml\" state=\"active\"/>"
             << "<outline title=\"Мастерская\" xmlUrl=\"" << root
             << "/broken.xml\" state=\"active\"/>"
             << "<outline title=\"Закрытый журнал\" xmlUrl=\"" << root
             << "/closed.xml\" state=\"active\"/>"
             << "<outline title=\"Тихий блог\" xmlUrl=\"" << root
             << "/quiet.xml\" state=\"active\" lastNewItem=\"01.06.2026 09:00:00\"/>"
             << "</body></opml>\r\n";
    }

    // Three refreshes a day apart: the moved feed takes its new address at the third.
    orvik::fixed_clock time(std::chrono::sys_days{std::chrono::year{2026} / 12 / 1} +
                            std::chrono::hours(9));
    orvik::session program(orvik::find_program_dir(), time);
    orvik::TMainForm form(program, {QString::fromStdString(home + "/feeds.opml")});
    form.set_selection_delay(0);
    form.move(0, 0);
    form.resize(1100, 680);
    form.show();
    for (int day = 0; day < 3; ++day) {
        time.set(time.now() + std::chrono::hours(day ? 25 : 0));
        form.action("MTRefreshAllFeedsAction")->trigger();
        pause(300);
        const auto done = [&] {
            bool busy = false;
            form.feed_tree().for_each([&](platform::tree_node& node) {
                const orvik::feed_state state = orvik::feed_state_of(node);
                busy = busy || state == orvik::feed_state::queued ||
                       state == orvik::feed_state::downloading;
            });
            return !busy;
        };
        if (!wait(done, 30000)) {
            std::fprintf(stderr, "the refresh did not end\n");
            return 1;
        }
        pause(300);
    }
    platform::tree_view& tree = form.feed_tree();
    platform::tree_node* moved = tree.top(0);
    tree.select(moved);
    pause(4000);

    // The moved feed's tool tip, as the pointer resting on it shows it.
    QTreeView* view = form.tree_widget();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    const QPoint at = row.center() - QPoint(row.width() / 4, 0);
    QTest::mouseMove(view->viewport(), at);
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    pause(800);
    bool saved = save_screen(out + "/moved-feed-tip.png");
    std::printf("%s\n", orvik::feed_node_tip(*moved).c_str());

    // The feeds that need attention.
    QTest::mouseMove(view->viewport(), QPoint(5, view->viewport()->height() - 5));
    pause(500);
    when_shown<orvik::TAttentionForm>(&form, [&](orvik::TAttentionForm& shown) {
        shown.move(40, 140);
        shown.resize(1000, 300);
        shown.ListView1->header()->resizeSection(0, 170);
        shown.ListView1->header()->resizeSection(1, 560);
        shown.ListView1->topLevelItem(0)->setSelected(true);
        pause(600);
        saved = save_screen(out + "/attention-view.png") && saved;
        shown.reject();
    });
    form.action("AttentionAction")->trigger();

    // A site's home page typed into the new feed dialog: the choice of its feeds.
    when_shown<orvik::TFeedForm>(&form, [&](orvik::TFeedForm& dialog) {
        dialog.move(120, 120);
        when_shown<orvik::TExtractFeedForm>(&dialog, [&](orvik::TExtractFeedForm& chooser) {
            chooser.move(300, 260);
            chooser.ListView1->topLevelItem(0)->setSelected(true);
            pause(600);
            saved = save_screen(out + "/subscribe-by-site.png") && saved;
            chooser.reject();
            dialog.reject();
        });
        QTest::keyClicks(dialog.Edit2, QString::fromStdString(root + "/"));
        pause(300);
        dialog.accept_checked();
    });
    form.action("NewFeedAction")->trigger();
    form.refresh().stop_all();
    form.close_with_alt_held();
    return saved ? 0 : 1;
}
