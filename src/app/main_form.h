#pragma once
// The main window: the feed tree, the tabs with the news list and the web views, the
// menus, tool bars and status bar. Its handlers only forward to the program's plain C++
// code (the reading commands, the refresh commands); the window itself is the
// reading_window those commands see.

#include "browse/reading_window.h"
#include "platform/list_view.h"
#include "platform/tree_view.h"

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
class TDebugForm;
class diagnostic_views;
class THighlightForm;
class TLinksForm;
class TOptionsForm;
class options_command;
class TSearchForm;
struct search_hooks;
class saved_links;
class TExtractFeedForm;
class TFeedForm;
class TImportFeedForm;
class feed_discovery;
class feed_list_commands;
class session;
class feed_viewer;
class page_tabs;
class refresh_control;
class unread_counts_watch;
class list_autosave;
class window_downloads;
class window_layout;
} // namespace orvik
namespace platform::qt {
class feed_tree_model;
class news_list_binding;
class news_list_model;
class qt_desktop;
class qt_dispatcher;
class qt_timer;
class qt_tray_icon;
class qt_web_view;
} // namespace platform::qt

namespace orvik {

class TMainForm : public QMainWindow, public reading_window {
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
    void ExitAppAction();

    platform::tree_view& feed_tree() { return feed_tree_; }
    platform::tree_view& links_tree() { return links_tree_; }
    orvik::saved_links& links() { return *links_; }
    TLinksForm* links_form() const { return LinksForm.get(); }
    TDebugForm* debug_form() const { return DebugForm; }
    TAboutForm* about_form() const { return AboutForm; }
    platform::list_view& news_list() { return news_list_; }
    QTreeView* tree_widget() const { return TreeView1; }
    QTreeView* list_widget() const { return ListView1; }
    platform::qt::qt_web_view* main_view() const { return CppWebBrowser1; }
    QTabWidget* page_control() const { return PageControl1; }
    orvik::feed_viewer& viewer() { return *viewer_; }
    orvik::page_tabs& tabs() { return *tabs_; }
    orvik::refresh_control& refresh() { return *refresh_; }
    // An action by its object name ("MTRefreshAllFeedsAction"), or null.
    QAction* action(const QString& name) const;
    orvik::feed_list_commands& feed_commands() { return *feed_commands_; }
    TFeedForm* feed_form() const { return FeedForm; }
    TExtractFeedForm* extract_feed_form() const { return ExtractFeedForm; }
    TImportFeedForm* import_feed_form() const { return ImportFeedForm; }
    TSearchForm* search_form() const { return SearchForm; }
    THighlightForm* highlight_form() const { return HighlightForm; }
    TOptionsForm* options_form() const { return OptionsForm; }
    // A marked search is running and has not been told to stop.
    bool search_running() const { return search_running_; }
    // How long the tree's selection must settle before the node is shown.
    void set_selection_delay(int milliseconds) { selection_delay_ = milliseconds; }

    // The reading window.
    void set_status_panel(int panel, const std::string& text) override;
    std::string status_panel(int panel) const override;
    void set_title(const std::string& text) override;
    void set_tray_icon(int image) override;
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
    void set_tab_image(std::size_t index, int image) override;
    int tab_image(std::size_t index) const override;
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
    // Through the notification area's icon (freedesktop notifications where the desktop
    // has them); the last one stays readable for the tests.
    void show_notice(const std::string& title, const std::string& text) override;
    const QString& last_notice() const { return last_notice_; }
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
    void FormShow();
    void FormDestroy();
    // Size and place: from the last run, for the next (main_form_placement.cpp).
    void show_placed();
    void store_placement();
    void ApplyViewSettings();
    void open_feed_lists();
    void connect_program();

    // Actions, menus and tool bars (main_form_actions.cpp).
    QAction* make_action(const char* name, const QString& caption, const QKeySequence& keys,
                         std::function<void()> run, const QString& hint = {});
    void build_actions();
    void build_reading_actions();
    void build_tab_actions();
    void build_refresh_actions();
    void build_menus();
    void build_tool_bar();
    void build_context_menus();
    void ShowUpdatedFeedsAction();
    void choose_update_mode(int mode);

    // The download log window and its switch (main_form_log.cpp).
    void build_log_actions();
    void ShowDebugAction();

    // The saved links: their commands, the "&Избранное" menu and the links window
    // (main_form_links.cpp).
    void build_links_actions();
    void build_links_menu();
    void ShowSavedLinksAction();
    void SaveLinkAction();
    // Saves the links and lets go of their window and tree (FormDestroy).
    void close_links();

    // The read marks' commands and the feed list kept on disk (main_form_marks.cpp).
    void build_marks_actions();
    void add_marks_to_menus();
    void start_list_autosave();

    // The feed list's commands (main_form_manage.cpp).
    void build_manage_actions();
    bool tree_key(QEvent* event);
    bool drop_event(QObject* watched, QEvent* event);

    // The notification area's icon and minimising to it (main_form_tray.cpp).
    void build_tray_actions();
    bool tray_available() const;
    void minimize_out_of_sight();

    // The enlarged view, focus, fonts and reading keys (main_form_shell.cpp).
    void build_shell_actions();
    void update_reading_keys();
    void dock_tree();
    void watch_left_edge();
    void focus_current_view();
    void follow_mouse(QObject* watched, QEvent* event);
    void change_panels_font(int steps);
    void choose_font(bool tree);
    // The feed list page, the diagnostic views, help and about (main_form_help.cpp).
    void build_help_actions();
    void build_help_menu();
    void ShowAboutAction();
    // The searches and the marking of updated feeds (main_form_search.cpp).
    void build_search_actions();
    std::optional<bool> search_selection_wanted() const;
    orvik::search_hooks search_window_hooks();
    void SearchActionExecute();
    void SearchAction2Execute();
    void HighlightFeedsActionExecute();
    void ShowHighlightFormActionExecute();

    // The options dialog and the windows' scale (main_form_options.cpp).
    void build_options_actions();
    void ShowOptionsAction();
    void scale_windows(int percent);
    void apply_schedule();

    // Mouse and keys (main_form_input.cpp).
    bool tree_event(QEvent* event);
    bool tab_bar_event(QEvent* event);
    bool main_view_event(QEvent* event);
    void connect_news_list();
    void connect_tabs();

    orvik::session& program_;
    platform::tree_view feed_tree_;
    platform::list_view news_list_;
    platform::tree_view links_tree_;
    QStringList arguments_;
    bool alt_held_override_ = false;
    bool shown_once_ = false;
    bool list_resized_ = false;
    bool tree_resized_ = false;
    bool exited_ = false;
    int tray_image_ = 12;
    QString last_notice_;
    int selection_delay_ = 50;
    bool changing_tabs_ = false;

    QSplitter* Splitter1 = nullptr; // tree | pages
    QTreeView* TreeView1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QSplitter* Splitter2 = nullptr; // news list over the main view
    QTreeView* ListView1 = nullptr;
    platform::qt::qt_web_view* CppWebBrowser1 = nullptr;
    QLabel* StatusPanels[3] = {};
    QToolBar* ToolBar1 = nullptr;
    QWidget* CoolBar2 = nullptr; // the navigation bar
    QLineEdit* Edit1 = nullptr;  // its address field
    bool edit1_focused_ = false;
    QMenu* tree_menu_ = nullptr;
    QMenu* list_menu_ = nullptr;
    QMenu* tab_menu_ = nullptr;
    QTimer* selection_timer_ = nullptr;
    TDebugForm* DebugForm = nullptr;
    std::function<void()> pending_selection_;
    std::map<QString, QAction*> actions_;
    std::map<int, QIcon> tab_icons_;

    platform::qt::feed_tree_model* tree_model_ = nullptr;
    std::unique_ptr<platform::qt::news_list_model> list_model_;
    std::unique_ptr<platform::qt::news_list_binding> list_binding_;
    std::unique_ptr<platform::qt::qt_desktop> desktop_;
    std::unique_ptr<platform::qt::qt_dispatcher> dispatcher_;
    std::unique_ptr<platform::qt::qt_timer> Timer1;
    std::unique_ptr<orvik::page_tabs> tabs_;
    std::unique_ptr<orvik::feed_viewer> viewer_;
    std::unique_ptr<orvik::window_layout> layout_;
    std::unique_ptr<platform::qt::qt_tray_icon> tray_;
    std::function<bool()> tray_available_;
    QMenu* PopupMenu4 = nullptr; // the tray icon's menu
    std::vector<QShortcut*> reading_keys_;
    QTimer* edge_timer_ = nullptr;
    int edge_dwell_ = 0;
    bool tree_floating_ = false;
    QList<int> docked_sizes_;
    std::unique_ptr<orvik::diagnostic_views> views_;
    TAboutForm* AboutForm = nullptr;
    std::unique_ptr<orvik::window_downloads> downloads_;
    std::unique_ptr<orvik::refresh_control> refresh_;
    // Folder sums and feed counts taken again after feeds came, went or moved.
    std::unique_ptr<orvik::unread_counts_watch> counts_watch_;
    // The feed list and the selected node's place written within a second of a change.
    std::unique_ptr<orvik::list_autosave> list_saver_;
    std::unique_ptr<orvik::saved_links> links_;
    std::unique_ptr<TLinksForm> LinksForm;
    TFeedForm* FeedForm = nullptr;
    std::unique_ptr<orvik::feed_list_commands> feed_commands_;
    TExtractFeedForm* ExtractFeedForm = nullptr;
    std::unique_ptr<orvik::feed_discovery> discovery_;
    TImportFeedForm* ImportFeedForm = nullptr;
    TSearchForm* SearchForm = nullptr;
    THighlightForm* HighlightForm = nullptr;
    bool search_running_ = false;
    bool searching_ = false;
    TOptionsForm* OptionsForm = nullptr;
    std::unique_ptr<orvik::options_command> options_;
};

} // namespace orvik
