#pragma once
// The main window: the feed tree, the tabs with the news list and the web views, the
// menus, tool bars and status bar. It shows the workspace, which owns the program's parts
// and commands; its handlers forward there. The window itself is the workspace_window
// those parts see.

#include "workspace/workspace.h"
#include "workspace/workspace_window.h"

#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QShortcut;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeView;
class QWidget;

namespace orvik {
class TAboutForm;
class find_bar;
class TDebugForm;
class THighlightForm;
class TLinksForm;
class TOptionsForm;
class TSavedSearchForm;
class TSearchForm;
class TAttentionForm;
class TExtractFeedForm;
class TFeedForm;
class TImportFeedForm;
class session;
class feed_viewer;
class page_tabs;
class refresh_control;
class feed_list_commands;
class saved_links;
enum class command_place;
} // namespace orvik
class QDBusConnection;
namespace platform {
class desktop_notices;
}
namespace platform::qt {
class feed_tree_model;
class news_list_binding;
class news_list_model;
class qt_desktop;
class qt_dispatcher;
class qt_notice_service;
class qt_timer;
class qt_tray_icon;
class qt_web_view;
} // namespace platform::qt

namespace orvik {

class TMainForm : public QMainWindow, public workspace_window {
    Q_OBJECT
public:
    // The start-up steps of the program: directories, settings, the views, the feed list.
    // `arguments` are the command line's arguments after the program name.
    TMainForm(orvik::session& program, QStringList arguments, QWidget* parent = nullptr);
    // Saves what changed (FormDestroy).
    ~TMainForm() override;

    // Closes as a close with Alt held does: never only minimises. For SIGTERM and SIGINT.
    void close_with_alt_held();
    // Whether the program starts without showing the main window.
    bool starts_minimized() const;
    // Shows the window where it was at the last close, kept on a screen that is there now;
    // on the first start maximised, its frame inside the screen. Nothing when the program
    // starts minimised.
    void show_at_start();
    // Brings the window back from the tray or from under other windows.
    void come_forward();
    // The tray icon, and whether the desktop has a notification area (the tests decide).
    platform::qt::qt_tray_icon* tray() const { return tray_.get(); }
    void set_tray_available(std::function<bool()> available) {
        tray_available_ = std::move(available);
    }

    // The shutdown preparation: workers stop calling in and are stopped, tabs close. The
    // window stays open.
    void ExitAppAction() { workspace_->prepare_exit(); }

    orvik::workspace& space() { return *workspace_; }
    platform::tree_view& feed_tree() { return workspace_->feed_tree(); }
    platform::tree_view& links_tree() { return workspace_->links_tree(); }
    orvik::saved_links& links() { return workspace_->links(); }
    TLinksForm* links_form() const { return LinksForm.get(); }
    // Dialogs are made on their first use (the getters make them too), except the
    // discovery choice and the attention list, which cost next to nothing.
    TDebugForm* debug_form();
    TAboutForm* about_form() const { return AboutForm; }
    platform::list_view& news_list() { return workspace_->news_list(); }
    QTreeView* tree_widget() const { return TreeView1; }
    QTreeView* list_widget() const { return ListView1; }
    platform::qt::qt_web_view* main_view() const { return CppWebBrowser1; }
    QTabWidget* page_control() const { return PageControl1; }
    orvik::feed_viewer& viewer() { return workspace_->viewer(); }
    orvik::page_tabs& tabs() { return workspace_->tabs(); }
    orvik::refresh_control& refresh() { return workspace_->refresh(); }
    // An action by its object name ("MTRefreshAllFeedsAction"), or null.
    QAction* action(const QString& name) const;
    orvik::feed_list_commands& feed_commands() { return workspace_->feed_commands(); }
    TFeedForm* feed_form();
    TExtractFeedForm* extract_feed_form() const { return ExtractFeedForm; }
    TAttentionForm* attention_form() const { return AttentionForm; }
    TImportFeedForm* import_feed_form();
    TSearchForm* search_form();
    TSavedSearchForm* saved_search_form();
    THighlightForm* highlight_form();
    TOptionsForm* options_form();
    // A marked search is running and has not been told to stop.
    bool search_running() const { return workspace_->search_running(); }
    // How long the tree's selection must settle before the node is shown.
    void set_selection_delay(int milliseconds) { selection_delay_ = milliseconds; }

    // The reading window.
    void set_status_panel(int panel, const std::string& text) override;
    std::string status_panel(int panel) const override;
    void set_title(const std::string& text) override;
    void set_tray_state(tray_state state) override;
    tray_state shown_tray_state() const { return tray_state_; }
    bool shift_held() const override;
    void make_tree_selection_visible() override;
    bool list_visible() const override;
    void set_list_visible(bool visible) override;
    void set_list_colors(orvik::color light, orvik::color dark, orvik::color font) override;
    std::optional<orvik::color> choose_color(orvik::color initial) override;
    std::size_t tab_count() const override;
    std::size_t active_tab() const override;
    void set_active_tab(std::size_t index) override;
    void set_tab_caption(std::size_t index, const std::string& caption) override;
    std::string tab_caption(std::size_t index) const override;
    void set_tab_state(std::size_t index, tab_state state) override;
    tab_state tab_state_of(std::size_t index) const override;
    platform::web_view& add_tab(bool silent) override;
    void remove_tab(std::size_t index) override;
    platform::web_view* tab_view(std::size_t index) const override;
    void set_navigation_bar_visible(bool visible) override;
    bool navigation_bar_visible() const override;
    void set_address_text(const std::string& text) override;
    std::string address_text() const override;
    void toggle_full_screen() override;
    void set_side_panels_visible(bool visible) override;
    bool tree_slid_in() const override;
    void hide_tree() override;
    bool window_active() const override;
    bool links_window_active() const override;
    void close_links_window() override;
    void pass_escape() override;
    // Through the desktop's notification service, the notification area's balloon where no
    // service answers; the last one stays readable for the tests.
    void show_notice(const std::string& title, const std::string& text) override;
    const QString& last_notice() const { return last_notice_; }
    // Notices go to the service on `bus` (the session bus unless told).
    void use_notice_bus(const QDBusConnection& bus);
    // How many notices went to the balloon for want of a service.
    int balloon_notices() const { return balloon_notices_; }

    // The workspace's window.
    void show_log_window() override;
    void show_links_window() override;
    void hide_links_window() override;
    void show_about_box() override;
    void show_import_dialog() override;
    void show_highlight_dialog() override;
    void find_in_page() override;
    // Made when first opened.
    orvik::find_bar* page_find_bar();
    std::optional<search_query> ask_search(std::optional<bool> selection) override;
    std::optional<saved_search_fields> ask_saved_search(const saved_search_fields& fields) override;
    void run_with_input_held(bool& running, const std::function<void()>& work) override;
    void process_events(bool user_input) override;
    void apply_shell_settings() override;
    std::optional<chosen_font> choose_font(bool tree) override;
    void apply_view_settings() override;
    void scale_windows(int percent) override;
    void close_program(bool quit) override;
    // The tree over the enlarged view, moving in from the left edge and out again.
    void SlideTreeIn();
    void SlideTreeOut();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout and widgets (main_form_layout.cpp).
    void build_window();
    void build_feed_tree_view();
    void build_news_list();
    void build_navigation_bar();
    QWidget* make_tab_page(QWidget* content);
    void place_navigation_bar();
    void FormResize();

    // Start-up and shutdown (main_form.cpp).
    void connect_program();
    void open_feed_lists();
    void FormShow();
    void FormDestroy();
    // Size and place: from the last run, for the next (main_form_placement.cpp).
    void show_placed();
    void store_placement();

    // The commands' actions, menus, tool bars and context menus, built from the
    // workspace's table (main_form_actions.cpp).
    void build_commands();
    void build_places();
    void show_checks();

    // The window's dialogs (main_form_dialogs.cpp).
    void build_dialogs();
    bool drop_event(QObject* watched, QEvent* event);
    bool tree_key(QEvent* event);

    // The notification area's icon and minimising to it (main_form_tray.cpp).
    void build_tray();
    bool tray_available() const;
    void minimize_out_of_sight();

    // The enlarged view, focus, fonts and reading keys (main_form_shell.cpp).
    void build_shell();
    void update_reading_keys();
    void dock_tree();
    void watch_left_edge();
    void focus_current_view();
    void follow_mouse(QObject* watched, QEvent* event);

    // Mouse and keys (main_form_input.cpp).
    bool tree_event(QEvent* event);
    bool tab_bar_event(QEvent* event);
    bool main_view_event(QEvent* event);
    void connect_news_list();
    void connect_tabs();

    orvik::session& program_;
    // Made before the widgets, whose models watch its tree and list.
    std::unique_ptr<orvik::workspace> workspace_;
    QStringList arguments_;
    bool alt_held_override_ = false;
    bool shown_once_ = false;
    bool list_resized_ = false;
    bool tree_resized_ = false;
    bool exited_ = false;
    tray_state tray_state_ = tray_state::idle;
    QString last_notice_;
    int balloon_notices_ = 0;
    int selection_delay_ = 50;
    bool changing_tabs_ = false;

    QSplitter* Splitter1 = nullptr; // tree | pages
    QTreeView* TreeView1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* Pages = nullptr;           // the tabs over the find bar
    orvik::find_bar* FindBar = nullptr; // under the tabs
    QSplitter* Splitter2 = nullptr;     // news list over the main view
    QTreeView* ListView1 = nullptr;
    platform::qt::qt_web_view* CppWebBrowser1 = nullptr;
    QLabel* StatusPanels[3] = {};
    int status_overhead_ = 24; // the status bar's width beside its panels
    // Each panel's text as last measured, and its width.
    struct status_width {
        QString text;
        QFont font;
        int width = 0;
    };
    status_width status_widths_[3];
    QToolBar* ToolBar1 = nullptr;
    QWidget* CoolBar2 = nullptr; // the navigation bar
    QLineEdit* Edit1 = nullptr;  // its address field
    bool edit1_focused_ = false;
    // The menus, bars and context menus by place.
    std::map<orvik::command_place, QWidget*> places_;
    QTimer* selection_timer_ = nullptr;
    std::function<void()> pending_selection_;
    std::map<QString, QAction*> actions_;

    platform::qt::feed_tree_model* tree_model_ = nullptr;
    std::unique_ptr<platform::qt::news_list_model> list_model_;
    std::unique_ptr<platform::qt::news_list_binding> list_binding_;
    // Made with the window: the dialogs built before the workspace's parts ask through it.
    std::unique_ptr<platform::qt::qt_desktop> desktop_;
    std::unique_ptr<platform::qt::qt_dispatcher> dispatcher_;
    std::unique_ptr<platform::qt::qt_timer> Timer1;
    std::unique_ptr<platform::qt::qt_tray_icon> tray_;
    // The service's answers call into the notices: gone first.
    std::unique_ptr<platform::desktop_notices> notices_;
    std::unique_ptr<platform::qt::qt_notice_service> notice_service_;
    std::function<bool()> tray_available_;
    std::vector<QShortcut*> reading_keys_;
    QTimer* edge_timer_ = nullptr;
    int edge_dwell_ = 0;
    bool tree_floating_ = false;
    QList<int> docked_sizes_;

    TDebugForm* DebugForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    std::unique_ptr<TLinksForm> LinksForm;
    TFeedForm* FeedForm = nullptr;
    TExtractFeedForm* ExtractFeedForm = nullptr;
    TAttentionForm* AttentionForm = nullptr;
    TImportFeedForm* ImportFeedForm = nullptr;
    TSearchForm* SearchForm = nullptr;
    TSavedSearchForm* SavedSearchForm = nullptr;
    THighlightForm* HighlightForm = nullptr;
    TOptionsForm* OptionsForm = nullptr;
    std::unique_ptr<feed_dialog> feed_dialog_;
    std::unique_ptr<options_dialog> options_dialog_;
};

} // namespace orvik
