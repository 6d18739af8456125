// The main window's start-up, show, close and destruction.

#include "app/main_form.h"

#include "app/links_form.h"
#include "manage/feed_discovery.h"
#include "manage/feed_import.h"
#include "manage/feed_list_commands.h"
#include "options/options_command.h"

#include "browse/diagnostic_views.h"
#include "browse/feed_viewer.h"
#include "browse/news_list_columns.h"
#include "browse/page_tabs.h"
#include "browse/window_downloads.h"
#include "browse/window_layout.h"
#include "content/ansi.h"
#include "core/program.h"
#include "core/settings.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "links/saved_links.h"
#include "manage/list_autosave.h"
#include "net/refresh_control.h"
#include "platform/qt/feed_tree_model.h"
#include "platform/qt/news_list_model.h"
#include "platform/qt/news_list_view.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_web_view.h"
#include "reading/reading_marks.h"
#include "session/damage_notices.h"
#include "session/session.h"
#include "view/template_colors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace orvik {

namespace {

// How long closing waits for downloads to notice that they must stop.
constexpr std::chrono::milliseconds worker_stop_limit{800};
constexpr int scheduler_interval = 10000;
constexpr int reading_tick_ms = 1000;

} // namespace

TMainForm::TMainForm(session& program, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), program_(program), arguments_(std::move(arguments)) {
    setWindowTitle("Orvik RSS Aggregator");
    build_window();
    const auto& options = program_.values();
    set_news_list_columns(news_list_, program_.news_list_filler, options);
    set_list_visible(options.windows_news_list_enabled);
    connect_program();
    build_actions();
    ApplyViewSettings();
    set_navigation_bar_visible(false);
    ToolBar1->setToolButtonStyle(options.windows_tool_bar_captions ? Qt::ToolButtonTextUnderIcon
                                                                   : Qt::ToolButtonIconOnly);
    ToolBar1->setVisible(options.windows_tool_bar_visible);
    open_feed_lists();

    Timer1->set_interval(scheduler_interval);
    Timer1->set_enabled(options.updating_schedule_enabled);
    action("N89")->setChecked(options.updating_schedule_enabled);
    action("N142")->setChecked(options.updating_start_enabled);
    action("N141")->setChecked(!options.updating_schedule_enabled &&
                               !options.updating_start_enabled);
    action("N158")->setChecked(options.proxy_enabled);
    if (options.updating_start_enabled)
        refresh_->refresh_all();
}

// The commands of the program over the window's controls.
void TMainForm::connect_program() {
    desktop_ = std::make_unique<platform::qt::qt_desktop>(this);
    dispatcher_ = std::make_unique<platform::qt::qt_dispatcher>();
    Timer1 = std::make_unique<platform::qt::qt_timer>();

    selection_timer_ = new QTimer(this);
    selection_timer_->setSingleShot(true);
    connect(selection_timer_, &QTimer::timeout, this, [this] {
        if (auto work = std::move(pending_selection_))
            work();
    });

    window_parts window;
    window.tree = &feed_tree_;
    window.list = &news_list_;
    window.main_view = CppWebBrowser1;
    window.window = this;
    window.desktop = desktop_.get();
    window.defer = [this](std::function<void()> work) {
        pending_selection_ = std::move(work);
        selection_timer_->start(selection_delay_);
    };
    const browse_parts parts = program_.browse_context(window);
    tabs_ = std::make_unique<page_tabs>(parts);
    viewer_ = std::make_unique<feed_viewer>(parts, *tabs_);
    layout_ = std::make_unique<window_layout>(parts, *viewer_, *tabs_);
    views_ = std::make_unique<diagnostic_views>(parts, *tabs_);
    downloads_ = std::make_unique<window_downloads>(
        *this, *viewer_,
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
        [this] { return save_lists(program_); });
    downloads_->set_log(&program_.log);
    downloads_->set_notices([this] { return program_.values().notifications_enabled; });
    program_.connect_downloads(*dispatcher_, downloads_.get());

    refresh_parts refresh = program_.refresh_context(feed_tree_, downloads_.get());
    refresh.desktop = desktop_.get();
    refresh.scheduler_timer = Timer1.get();
    refresh.links_tree = &links_tree_;
    refresh.show_options = [this] { ShowOptionsAction(); };
    refresh_ = std::make_unique<refresh_control>(refresh);
    Timer1->set_handler([this] { refresh_->scheduler_tick(); });

    connect_news_list();
    connect_tabs();

    // Read marks reach the disk a few seconds after a change; the tray's tool tip follows
    // the unread total.
    auto* reading_timer = new QTimer(this);
    connect(reading_timer, &QTimer::timeout, this, [this] {
        program_.reading.save_if_due();
        if (counts_watch_)
            counts_watch_->settle();
        if (tray_)
            tray_->icon().set_hint(tray_hint(unread_total(feed_tree_)));
    });
    reading_timer->start(reading_tick_ms);
}

void TMainForm::open_feed_lists() {
    std::vector<std::string> arguments;
    for (const QString& argument : arguments_)
        arguments.push_back(argument.toLocal8Bit().toStdString());
    program_.open_lists(feed_tree_, arguments);
    counts_watch_ = std::make_unique<unread_counts_watch>(feed_tree_, program_.reading);
    start_list_autosave();
    for (const std::string& notice : damage_notices(program_))
        desktop_->message_box(notice, ansi("Сообщение"), platform::message_buttons::ok,
                              platform::message_icon::warning);
}

TMainForm::~TMainForm() {
    // Widgets on their way out must not reach the window's filter.
    for (QObject* watched :
         {static_cast<QObject*>(TreeView1->viewport()), static_cast<QObject*>(TreeView1),
          static_cast<QObject*>(ListView1), static_cast<QObject*>(PageControl1->tabBar()),
          static_cast<QObject*>(CppWebBrowser1), static_cast<QObject*>(Edit1)})
        watched->removeEventFilter(this);
    FormDestroy();
    close_links();
    // The logic watches the tree and the list, the models watch them too and the views
    // show the models: all go before the window's members, views before models.
    refresh_.reset();
    counts_watch_.reset();
    list_saver_.reset();
    viewer_.reset();
    views_.reset();
    tabs_.reset();
    list_binding_.reset();
    delete ListView1;
    list_model_.reset();
    delete TreeView1;
    delete tree_model_;
}

namespace {

// A font of the settings: the family by name (the Windows dialog font stands for the
// desktop's own) and the height in pixels, negative as Windows stores it.
QFont settings_font(const std::string& name, int height) {
    QFont font = QApplication::font();
    if (!name.empty() && name != "MS Shell Dlg" && name != "MS Shell Dlg 2")
        font.setFamily(platform::qt::to_qt(name));
    // A height no one can read (a damaged or hand-edited file) keeps the desktop's size.
    constexpr int smallest = 6, largest = 96;
    if (const int pixels = std::abs(height); pixels >= smallest && pixels <= largest)
        font.setPixelSize(pixels);
    return font;
}

} // namespace

void TMainForm::ApplyViewSettings() {
    const auto& options = *program_.core.app_settings.get();
    ListView1->setFont(
        settings_font(options.windows_news_list_font_name, options.windows_news_list_font_height));
    TreeView1->setFont(settings_font(options.windows_channels_tree_font_name,
                                     options.windows_channels_tree_font_height));
    QPalette tree_colors = TreeView1->palette();
    tree_colors.setColor(QPalette::Text,
                         platform::qt::from_window_color(options.windows_channels_tree_font_color));
    TreeView1->setPalette(tree_colors);
    viewer_->apply_colors();
}

bool TMainForm::starts_minimized() const {
    return program_.core.app_settings.get()->start_minimization_enabled;
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    // The node selected when the program last ran, else (like the Home key in the tree)
    // the first.
    if (auto* kept = stored_place(feed_tree_, program_.core.program_dir + tree_place_file_name))
        feed_tree_.select(kept);
    else if (auto* first = feed_tree_.first())
        feed_tree_.select(first);
    const auto& options = *program_.core.app_settings.get();
    Splitter2->setSizes({options.windows_news_list_height, height()});
    Splitter1->setSizes({options.windows_channels_tree_width, width()});
    FormResize();
    if (options.windows_scale != 0)
        scale_windows(options.windows_scale);
    if (Timer1->enabled())
        refresh_->scheduler_tick();
}

void TMainForm::close_with_alt_held() {
    alt_held_override_ = true;
    close();
    alt_held_override_ = false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const bool alt_held =
        alt_held_override_ || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    if (!alt_held && program_.core.app_settings.get()->minimization_enabled) {
        event->ignore();
        minimize_out_of_sight();
        return;
    }
    if (!save_lists(program_))
        desktop_->message_box(ansi("Не удалось сохранить список каналов или избранное. "
                                   "Изменения будут потеряны."),
                              ansi("Ошибка"), platform::message_buttons::ok,
                              platform::message_icon::error);
    ExitAppAction();
    event->accept();
}

void TMainForm::ExitAppAction() {
    {
        orvik::proxy_lock_ptr<orvik::thread_pool> pool(program_.pool.pool_ref());
        pool->exiting = true;
    }
    tabs_->close_all_tabs();
    orvik::proxy_lock_ptr<orvik::thread_pool> pool(program_.pool.pool_ref());
    if (!pool->all_finished())
        pool->stop(false);
}

void TMainForm::FormDestroy() {
    // Workers hold nodes of the tree, which goes with the window: they end first. A
    // worker may be waiting in a call into this thread; serve it.
    program_.pool.shut_down(worker_stop_limit, [this] {
        QCoreApplication::sendPostedEvents(dispatcher_.get(), QEvent::MetaCall);
    });
    program_.downloads->events = nullptr;
    if (list_saver_)
        list_saver_->tick();
    orvik::save_if_modified(program_.feed_list);
    store_placement();
    auto& options = *program_.core.app_settings.get();
    if (list_resized_ && ListView1->height() != options.windows_news_list_height)
        options.windows_news_list_height = ListView1->height();
    if (tree_resized_ && TreeView1->width() != options.windows_channels_tree_width)
        options.windows_channels_tree_width = TreeView1->width();
    std::vector<int> widths;
    for (size_t i = 0; i < news_list_.column_count(); ++i)
        widths.push_back(news_list_.column(i).width);
    orvik::store_column_widths(options, widths);
    orvik::save_settings(program_.core);
    // The tree goes with the window; the lists outlive it.
    program_.feed_list.attach(nullptr);
    program_.link_list.attach(nullptr);
}

} // namespace orvik
