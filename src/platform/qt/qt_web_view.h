#pragma once
// The web view over Qt WebEngine. Pages made from feed content (local files and written
// HTML) run without JavaScript and may not read other local files; the program's own
// pages (its help, a page written with write_local_page) may link to local files; web
// pages behave as in a browser.

#include "platform/web_view.h"

#include <QPointer>
#include <QWebEngineView>
#include <memory>
#include <vector>

class QMenu;

namespace platform::qt {

// Registers the program's own "feed" scheme, so that its links reach before_navigate.
// Call once before the application object exists.
void register_program_schemes();

// For tests and benchmarks: Chromium without its sandbox when running as root (it refuses
// otherwise), the program's schemes. The caller chooses the window system (QT_QPA_PLATFORM).
// Call first thing in main, before the application object exists.
void prepare_headless_web_engine();

class qt_web_page;
class offline_interceptor;

class qt_web_view final : public QWebEngineView, public web_view {
    Q_OBJECT
public:
    explicit qt_web_view(QWidget* parent = nullptr);
    ~qt_web_view() override;

    void set_handler(web_view_handler* handler) override { handler_ = handler; }
    void navigate(const std::string& address) override;
    void write_html(const std::string& html, const std::string& base = {}) override;
    void write_local_page(const std::string& html, const std::string& base = {}) override;
    void set_document_url(const std::string& address) override;
    void scroll_to_anchor(const std::string& name) override;
    std::string location() const override;
    void reload() override;
    void stop() override;
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void set_zoom_level(int level) override;
    int zoom_level() const override { return zoom_level_; }
    void set_offline(bool offline) override;
    bool offline() const override;
    void print() override;
    void print_preview() override;
    void save_as() override;
    void selection(bool as_html, std::function<void(const std::string&)> done) override;
    void focus_page() override;

    web_view_handler* handler() const { return handler_; }
    // The program's own menu for the page, in place of the engine's English one; the caller
    // owns it.
    QMenu* make_context_menu();
    // A command of the window the menu offers too, at its end (the window keeps it).
    void add_menu_action(QAction* action);
    // A window of its own, closed with the program's main window, shows the page's source.
    void view_source();
    // Where written HTML too large for a data address goes; set by the owner.
    void set_scratch_dir(const QString& dir) { scratch_dir_ = dir; }
    // Text dropped on the page goes to the window around it instead of being opened here;
    // the engine's own widget inside the view is created later, so it is kept in step.
    void leave_drops_to_window();
    // The directory of the program's own pages (its help), whose links to local files the
    // views follow; for every view.
    static void set_own_pages_dir(const QString& dir);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<QPointer<QAction>> menu_actions_;
    friend class qt_web_page;
    void apply_content_rules(const QUrl& target);
    void write_page(const std::string& html, const std::string& base, bool local);
    // The program's own page is shown: its help, or a page written by write_local_page.
    bool showing_own_page() const;
    // Whether the page may go on to a navigation of this kind (main frame only).
    bool navigation_allowed(const QUrl& url, QWebEnginePage::NavigationType type);

    web_view_handler* handler_ = nullptr;
    qt_web_page* page_ = nullptr;
    std::unique_ptr<offline_interceptor> interceptor_;
    int zoom_level_ = normal_zoom;
    QString scratch_dir_;
    QString written_file_;
    QUrl program_target_;             // where the program's own load on its way goes
    bool navigation_started_ = false; // an allowed navigation has not yet committed
    bool drops_to_window_ = false;
    bool local_page_ = false; // the written page came from write_local_page
};

} // namespace platform::qt
