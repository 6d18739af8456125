#include "platform/qt/qt_web_view.h"

#include "content/ansi.h"
#include "content/texts.h"
#include "platform/qt/qt_text.h"

#include <QAction>
#include <QChildEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <unistd.h>
#include <utility>

namespace platform::qt {

namespace {

// Text sizes of the five zoom levels, smallest to largest.
constexpr double zoom_factors[web_view::zoom_levels] = {0.75, 0.9, 1.0, 1.2, 1.45};

// setHtml sends the text as a data address, which shows nothing above 2 MB.
constexpr qsizetype data_address_limit = 1500 * 1024;

const char* const home_page = "about:blank";

bool is_feed_content(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == "file" || scheme == "data" || scheme == "about" || scheme.isEmpty();
}

// Answers "feed" addresses that reach the engine after all (the program normally
// cancels them before): with nothing.
class feed_scheme_handler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
};

// The address as the page wrote it. Addresses of the program's own scheme are parsed
// like web addresses on the way, which turns "feed://12" into "feed://0.0.0.12".
QString written_address(const QUrl& url) {
    QString text = url.toString();
    if (url.scheme() != "feed")
        return text;
    const QStringList parts = url.host().split('.');
    if (parts.size() != 4)
        return text;
    quint64 number = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint byte = part.toUInt(&ok);
        if (!ok || byte > 255)
            return text;
        number = number * 256 + byte;
    }
    QUrl rebuilt = url;
    rebuilt.setHost(QString());
    return "feed://" + QString::number(number) + rebuilt.toString().mid(QString("feed://").size());
}

void install_feed_scheme(QWebEngineProfile* profile) {
    if (!profile->urlSchemeHandler("feed"))
        profile->installUrlSchemeHandler("feed", new feed_scheme_handler(profile));
}

} // namespace

void register_program_schemes() {
    QWebEngineUrlScheme feed("feed");
    feed.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    feed.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(feed);
}

// Blocks every network request of one page while the view is offline.
class offline_interceptor final : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!offline_)
            return;
        const QString scheme = info.requestUrl().scheme();
        if (scheme != "file" && scheme != "data" && scheme != "about" && scheme != "qrc")
            info.block(true);
    }
    std::atomic<bool> offline_{false};
};

class qt_web_page final : public QWebEnginePage {
public:
    qt_web_page(QWebEngineProfile* profile, qt_web_view* view)
        : QWebEnginePage(profile, view), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type,
                                 bool is_main_frame) override {
        if (!is_main_frame)
            return true;
        if (!view_->navigation_allowed(url, type))
            return false;
        const bool written = url.scheme() == "data" || url.toString() == "about:blank";
        if (!written && view_->handler_ &&
            !view_->handler_->before_navigate(*view_, from_qt(written_address(url))))
            return false;
        const bool same_page =
            url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment);
        if (url.isLocalFile() && !same_page && type == NavigationTypeLinkClicked &&
            view_->showing_own_page()) {
            // The engine refuses a local file to a link of a page that may not read local
            // files; the view loads it by itself, as it loads any feed page.
            QMetaObject::invokeMethod(
                view_, [view = view_, path = url.toLocalFile()] { view->navigate(from_qt(path)); },
                Qt::QueuedConnection);
            return false;
        }
        view_->apply_content_rules(url);
        return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    }

private:
    qt_web_view* view_;
};

qt_web_view::qt_web_view(QWidget* parent)
    : QWebEngineView(parent), interceptor_(std::make_unique<offline_interceptor>()) {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    install_feed_scheme(profile);
    page_ = new qt_web_page(profile, this);
    page_->setUrlRequestInterceptor(interceptor_.get());
    setPage(page_);
    apply_content_rules(QUrl("about:blank"));

    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!handler_)
            return;
        const std::string address = location();
        if (ok)
            handler_->navigate_complete(*this, address);
        else
            handler_->navigate_error(*this, address);
        // A new page replaced the list and the page text of the one before, which may have
        // been long: the heap gives back what they took rather than keep it for the next.
        // A millisecond or so, once the page is done.
        QTimer::singleShot(0, this, [] { ::malloc_trim(0); });
    });
    // Once a page is in place, whatever it starts by itself must pass navigation_allowed.
    connect(page_, &QWebEnginePage::urlChanged, this, [this] { navigation_started_ = false; });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
        if (handler_)
            handler_->status_text(*this, from_qt(link));
    });
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (handler_)
            handler_->title_changed(*this, from_qt(title));
    });
}

qt_web_view::~qt_web_view() {
    // The page uses the interceptor until it is gone.
    delete page_;
    page_ = nullptr;
    if (!written_file_.isEmpty())
        QFile::remove(written_file_);
}

bool qt_web_view::navigation_allowed(const QUrl& url, QWebEnginePage::NavigationType type) {
    // The program's own load, recognised by its address: a page's refresh that happens to
    // come while the program's load is on its way must not pass for it.
    // A source view's navigation names the page whose source it shows.
    const QUrl expected = program_target_.scheme() == "view-source"
                              ? QUrl(program_target_.toString().mid(12))
                              : program_target_;
    const bool asked = !expected.isEmpty() &&
                       (expected.scheme() == "data" ? url.scheme() == "data"
                                                    : url.adjusted(QUrl::RemoveFragment) ==
                                                          expected.adjusted(QUrl::RemoveFragment));
    if (asked)
        program_target_.clear();
    const bool by_user = type == QWebEnginePage::NavigationTypeLinkClicked ||
                         type == QWebEnginePage::NavigationTypeBackForward ||
                         type == QWebEnginePage::NavigationTypeReload;
    // A page made of feed content leaves only by the user's or the program's hand: a
    // refresh or redirect of its own would load whatever the feed's author chose.
    if (!asked && !by_user && !navigation_started_ && is_feed_content(page_->url()))
        return false;
    // The server's redirects of a navigation that was allowed are part of it.
    navigation_started_ = true;
    return true;
}

namespace {

QString& own_pages_dir() {
    static QString dir;
    return dir;
}

} // namespace

void qt_web_view::set_own_pages_dir(const QString& dir) {
    own_pages_dir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath() + "/";
}

bool qt_web_view::showing_own_page() const {
    if (local_page_)
        return true;
    const QString& dir = own_pages_dir();
    const QUrl shown = page_->url();
    return !dir.isEmpty() && shown.isLocalFile() && shown.toLocalFile().startsWith(dir);
}

void qt_web_view::apply_content_rules(const QUrl& target) {
    QWebEngineSettings* settings = page_->settings();
    const bool feed_content = is_feed_content(target);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !feed_content);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

void qt_web_view::navigate(const std::string& address) {
    const QString text = to_qt(address);
    QUrl url = QFileInfo::exists(text) ? QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath())
                                       : QUrl::fromUserInput(text);
    // The built-in template names its anchors "#itemN"; only an escaped fragment
    // reaches them, and a fragment of the loaded page scrolls without a reload.
    if (const int hash = text.indexOf('#'); hash >= 0 && !QFileInfo::exists(text)) {
        const QString fragment = text.mid(hash + 1);
        QUrl base = QFileInfo::exists(text.left(hash))
                        ? QUrl::fromLocalFile(QFileInfo(text.left(hash)).absoluteFilePath())
                        : QUrl::fromUserInput(text.left(hash));
        base.setFragment(fragment, QUrl::TolerantMode);
        url = base;
    }
    local_page_ = false;
    apply_content_rules(url);
    program_target_ = url;
    page_->load(url);
}

void qt_web_view::write_html(const std::string& html, const std::string& base) {
    write_page(html, base, false);
}

void qt_web_view::write_local_page(const std::string& html, const std::string& base) {
    write_page(html, base, true);
}

void qt_web_view::write_page(const std::string& html, const std::string& base, bool local) {
    local_page_ = local;
    const QString text = html_to_qt(html);
    const QUrl base_url = base.empty() ? QUrl() : QUrl::fromUserInput(to_qt(base));
    apply_content_rules(QUrl("data:"));
    if (text.size() < data_address_limit) {
        program_target_ = QUrl("data:");
        page_->setHtml(text, base_url);
        return;
    }
    QString dir = scratch_dir_.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                      : scratch_dir_;
    if (written_file_.isEmpty()) {
        QTemporaryFile file(QDir(dir).filePath("orvik-page-XXXXXX.html"));
        file.setAutoRemove(false);
        if (!file.open())
            return;
        written_file_ = file.fileName();
    }
    QFile file(written_file_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(text.toUtf8());
    file.close();
    program_target_ = QUrl::fromLocalFile(written_file_);
    page_->load(program_target_);
}

void qt_web_view::set_document_url(const std::string& address) {
    // Only the fragment can change without a load; anything else is left as it is.
    const QString text = to_qt(address);
    const int hash = text.indexOf('#');
    if (hash < 0)
        return;
    scroll_to_anchor(from_qt(text.mid(hash + 1)));
}

void qt_web_view::scroll_to_anchor(const std::string& name) {
    QString escaped = to_qt(name);
    escaped.replace("\\", "\\\\").replace("'", "\\'");
    page_->runJavaScript(QString("(function(n){var a=document.getElementsByName(n)[0]||"
                                 "document.getElementsByName('#'+n)[0]||"
                                 "document.getElementById(n);if(a)a.scrollIntoView(true);})('%1')")
                             .arg(escaped),
                         QWebEngineScript::ApplicationWorld);
}

std::string qt_web_view::location() const {
    return from_qt(page_->url().toString());
}

void qt_web_view::reload() {
    page_->triggerAction(QWebEnginePage::Reload);
}

void qt_web_view::stop() {
    page_->triggerAction(QWebEnginePage::Stop);
}

void qt_web_view::go_back() {
    page_->triggerAction(QWebEnginePage::Back);
}

void qt_web_view::go_forward() {
    page_->triggerAction(QWebEnginePage::Forward);
}

void qt_web_view::go_home() {
    navigate(home_page);
}

void qt_web_view::set_zoom_level(int level) {
    zoom_level_ = std::clamp(level, 0, zoom_levels - 1);
    page_->setZoomFactor(zoom_factors[zoom_level_]);
}

void qt_web_view::set_offline(bool offline) {
    interceptor_->offline_ = offline;
    // Offline, images are not asked for at all rather than refused one by one: each refusal
    // is a trip through the interceptor and a new layout before the page counts as loaded.
    page_->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, !offline);
}

bool qt_web_view::offline() const {
    return interceptor_->offline_;
}

void qt_web_view::print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QEventLoop done;
    connect(this, &QWebEngineView::printFinished, &done, &QEventLoop::quit);
    QWebEngineView::print(&printer);
    done.exec();
}

void qt_web_view::print_preview() {
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QEventLoop done;
        connect(this, &QWebEngineView::printFinished, &done, &QEventLoop::quit);
        QWebEngineView::print(target);
        done.exec();
    });
    preview.exec();
}

void qt_web_view::save_as() {
    const QString path = QFileDialog::getSaveFileName(this, QString(), page_->title() + ".html",
                                                      "HTML (*.html *.htm)");
    if (!path.isEmpty())
        page_->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

void qt_web_view::selection(bool as_html, std::function<void(const std::string&)> done) {
    if (!as_html) {
        done(from_qt(page_->selectedText()));
        return;
    }
    page_->runJavaScript(
        "(function(){var s=window.getSelection();if(!s||!s.rangeCount)return '';"
        "var d=document.createElement('div');for(var i=0;i<s.rangeCount;i++)"
        "d.appendChild(s.getRangeAt(i).cloneContents());return d.innerHTML;})()",
        QWebEngineScript::ApplicationWorld,
        [done = std::move(done)](const QVariant& result) { done(from_qt(result.toString())); });
}

QMenu* qt_web_view::make_context_menu() {
    auto* menu = new QMenu(this);
    const auto item = [menu](const char* caption, auto run, bool enabled = true) {
        QAction* added = menu->addAction(qt_text("web_view", caption));
        added->setEnabled(enabled);
        connect(added, &QAction::triggered, menu, run);
        return added;
    };
    item(
        ORVIK_TEXT("web_view", "Назад"), [this] { go_back(); }, history()->canGoBack());
    item(
        ORVIK_TEXT("web_view", "Вперед"), [this] { go_forward(); }, history()->canGoForward());
    item(ORVIK_TEXT("web_view", "Обновить"), [this] { reload(); });
    menu->addSeparator();
    item(
        ORVIK_TEXT("web_view", "Копировать"),
        [this] { page_->triggerAction(QWebEnginePage::Copy); }, page_->hasSelection());
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (request && request->linkUrl().isValid()) {
        const QUrl link = request->linkUrl();
        item(ORVIK_TEXT("web_view", "Копировать адрес ссылки"),
             [link] { QGuiApplication::clipboard()->setText(link.toString()); });
    }
    item(ORVIK_TEXT("web_view", "Выделить все"),
         [this] { page_->triggerAction(QWebEnginePage::SelectAll); });
    menu->addSeparator();
    item(ORVIK_TEXT("web_view", "Сохранить страницу как..."), [this] { save_as(); });
    item(ORVIK_TEXT("web_view", "Печать..."), [this] { print(); });
    item(ORVIK_TEXT("web_view", "Просмотр HTML-кода"), [this] { view_source(); });
    bool separated = false;
    for (const QPointer<QAction>& action : menu_actions_) {
        if (!action)
            continue;
        if (!std::exchange(separated, true))
            menu->addSeparator();
        menu->addAction(action);
    }
    return menu;
}

void qt_web_view::add_menu_action(QAction* action) {
    if (action)
        menu_actions_.emplace_back(action);
}

void qt_web_view::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = make_context_menu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void qt_web_view::leave_drops_to_window() {
    drops_to_window_ = true;
    setAcceptDrops(false);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
}

bool qt_web_view::event(QEvent* event) {
    // A drop goes to the nearest widget under the pointer that accepts drops.
    if (drops_to_window_ && event->type() == QEvent::ChildPolished)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->setAcceptDrops(false);
    return QWebEngineView::event(event);
}

void qt_web_view::view_source() {
    // The engine's own "view source" asks for a new window, which nobody gives it; the
    // view-source address shows the page's bytes as the engine received them.
    auto* source = new qt_web_view(window());
    source->setWindowFlag(Qt::Window);
    source->setAttribute(Qt::WA_DeleteOnClose);
    source->setObjectName("SourceView");
    source->setWindowTitle(qt_text("web_view", "Исходный код: ") + page_->url().toString());
    source->resize(size().expandedTo(QSize(640, 480)));
    source->program_target_ = QUrl("view-source:" + page_->url().toString(QUrl::FullyEncoded));
    source->page()->load(source->program_target_);
    source->show();
}

void qt_web_view::focus_page() {
    setFocus();
    if (focusProxy())
        focusProxy()->setFocus();
}

void prepare_headless_web_engine() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    register_program_schemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace platform::qt
