// The main window's start-up, show, close and destruction.

#include "app/main_form.h"

#include "app/attention_form.h"
#include "app/extract_feed_form.h"
#include "app/feed_form.h"
#include "app/links_form.h"
#include "app/options_form.h"
#include "app/window_scale.h"
#include "platform/desktop_notices.h"
#include "platform/qt/feed_tree_model.h"
#include "platform/qt/news_list_model.h"
#include "platform/qt/news_list_view.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_notice_service.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <cstdlib>

namespace orvik {

namespace {

constexpr int list_tick_ms = 500;
constexpr int reading_tick_ms = 1000;
// Stale temporaries are looked for this long after the start.
constexpr int stale_scan_delay_ms = 2000;

} // namespace

TMainForm::TMainForm(session& program, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), program_(program), workspace_(std::make_unique<workspace>(program)),
      arguments_(std::move(arguments)), desktop_(std::make_unique<platform::qt::qt_desktop>(this)) {
    setWindowTitle("Orvik RSS Aggregator");
    // Restored from the last run, its size already stands at the scale.
    keep_window_size(*this);
    build_window();
    set_list_visible(program_.values().windows_news_list_enabled);
    build_dialogs();
    connect_program();
    build_commands();
    build_shell();
    build_tray();
    apply_view_settings();
    set_navigation_bar_visible(false);
    apply_shell_settings();
    open_feed_lists();
    show_checks();
    // A scan of every document and page: nothing the first sight of the window waits for.
    QTimer::singleShot(stale_scan_delay_ms, this, [this] { program_.remove_stale_temporaries(); });
}

// The workspace's parts over the window's controls.
void TMainForm::connect_program() {
    dispatcher_ = std::make_unique<platform::qt::qt_dispatcher>();
    Timer1 = std::make_unique<platform::qt::qt_timer>();

    selection_timer_ = new QTimer(this);
    selection_timer_->setSingleShot(true);
    connect(selection_timer_, &QTimer::timeout, this, [this] {
        if (auto work = std::move(pending_selection_))
            work();
    });

    workspace_parts parts;
    parts.window = this;
    parts.main_view = CppWebBrowser1;
    parts.desktop = desktop_.get();
    parts.dispatcher = dispatcher_.get();
    parts.scheduler_timer = Timer1.get();
    parts.feed_form = feed_dialog_.get();
    parts.link_form = ExtractFeedForm;
    parts.attention_form = AttentionForm;
    parts.options_form = options_dialog_.get();
    parts.defer = [this](std::function<void()> work) {
        pending_selection_ = std::move(work);
        selection_timer_->start(selection_delay_);
    };
    workspace_->connect(parts);

    connect_news_list();
    connect_tabs();

    // The feed list reaches the disk within a second of a change; read marks a few seconds
    // after one; the tray's tool tip follows the unread total.
    auto* list_timer = new QTimer(this);
    connect(list_timer, &QTimer::timeout, this, [this] { workspace_->tick_list(); });
    list_timer->start(list_tick_ms);
    auto* reading_timer = new QTimer(this);
    connect(reading_timer, &QTimer::timeout, this, [this] {
        workspace_->tick_reading();
        if (tray_)
            tray_->icon().set_hint(workspace_->tray_hint());
    });
    reading_timer->start(reading_tick_ms);
}

void TMainForm::open_feed_lists() {
    std::vector<std::string> arguments;
    for (const QString& argument : arguments_)
        arguments.push_back(argument.toLocal8Bit().toStdString());
    workspace_->open_lists(arguments);
}

TMainForm::~TMainForm() {
    // Widgets on their way out must not reach the window's filter, nor the window's own
    // events of them (the tree, slid out of its place, is the window's child).
    for (QObject* watched :
         {static_cast<QObject*>(TreeView1->viewport()), static_cast<QObject*>(TreeView1),
          static_cast<QObject*>(ListView1), static_cast<QObject*>(PageControl1->tabBar()),
          static_cast<QObject*>(CppWebBrowser1), static_cast<QObject*>(Edit1),
          static_cast<QObject*>(this)})
        watched->removeEventFilter(this);
    FormDestroy();
    LinksForm.reset();
    // The workspace's parts watch the tree and the list, the models watch them too and
    // the views show the models: the parts go first, then views before models.
    workspace_->disconnect();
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

void TMainForm::apply_view_settings() {
    const auto& options = *program_.core.app_settings.get();
    ListView1->setFont(
        settings_font(options.windows_news_list_font_name, options.windows_news_list_font_height));
    TreeView1->setFont(settings_font(options.windows_channels_tree_font_name,
                                     options.windows_channels_tree_font_height));
    QPalette tree_colors = TreeView1->palette();
    const QColor tree_text =
        platform::qt::from_window_color(options.windows_channels_tree_font_color);
    tree_colors.setColor(QPalette::Text, tree_text);
    // The style draws the expand arrows in the window text's colour: on a template's dark
    // background they would vanish in the desktop's.
    tree_colors.setColor(QPalette::WindowText, tree_text);
    TreeView1->setPalette(tree_colors);
    workspace_->apply_colors();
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
    const auto& options = *program_.core.app_settings.get();
    Splitter2->setSizes({options.windows_news_list_height, height()});
    Splitter1->setSizes({options.windows_channels_tree_width, width()});
    FormResize();
    if (options.windows_scale != 0)
        scale_windows(options.windows_scale);
    workspace_->start_reading();
}

void TMainForm::close_with_alt_held() {
    alt_held_override_ = true;
    close();
    alt_held_override_ = false;
}

void TMainForm::close_program(bool quit) {
    close_with_alt_held();
    if (quit)
        QApplication::quit();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const bool alt_held =
        alt_held_override_ || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    if (!alt_held && program_.core.app_settings.get()->minimization_enabled) {
        event->ignore();
        minimize_out_of_sight();
        return;
    }
    workspace_->save_lists_or_warn();
    workspace_->prepare_exit();
    // Kept while the window is still on the screen: once hidden, a desktop may report it
    // as no longer maximised.
    store_placement();
    // A window closed for good stays closed, whatever the tray's watch sees.
    exited_ = true;
    event->accept();
}

void TMainForm::FormDestroy() {
    if (!exited_)
        store_placement();
    const auto dragged = [](bool moved, int size) {
        return moved ? std::optional(size) : std::nullopt;
    };
    workspace_->shut_down(
        [this] { QCoreApplication::sendPostedEvents(dispatcher_.get(), QEvent::MetaCall); },
        dragged(list_resized_, ListView1->height()), dragged(tree_resized_, TreeView1->width()));
}

} // namespace orvik
