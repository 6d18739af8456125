// The main window's own dialogs and windows, which the workspace's commands open: the
// feed dialog, discovery's choice, the import dialog, the searches, the highlight
// dialog, the options, the download log, the saved links and the about box. Also what
// the tree takes by keys and by dropping.

#include "app/about_form.h"
#include "app/attention_form.h"
#include "app/debug_form.h"
#include "app/dialogs_on_use.h"
#include "app/extract_feed_form.h"
#include "app/feed_form.h"
#include "app/highlight_form.h"
#include "app/import_feed_form.h"
#include "app/links_form.h"
#include "app/main_form.h"
#include "app/options_form.h"
#include "app/saved_search_form.h"
#include "app/search_form.h"
#include "app/window_scale.h"

#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolBar>
#include <QTreeView>

namespace orvik {

namespace {

// While a search lets the window process its messages, the window repaints and the
// workers' calls are served, but the user's input is dropped: a command run in the
// middle could delete the feed being read or start another search. Escape stops the
// search, and so does closing the window (which then stays open).
class search_input_guard : public QObject {
public:
    search_input_guard(QWidget* window, bool& running) : window_(window), running_(running) {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~search_input_guard() override {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
    }
    search_input_guard(const search_input_guard&) = delete;
    search_input_guard& operator=(const search_input_guard&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                window_->isActiveWindow())
                running_ = false;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            if (watched != window_)
                return false;
            running_ = false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* window_;
    bool& running_;
};

// A dropped address: the plain text, or the first URL as its text.
std::string dropped_text(const QMimeData& data) {
    if (data.hasText() && !data.text().trimmed().isEmpty())
        return platform::qt::from_qt(data.text().trimmed());
    if (data.hasUrls() && !data.urls().isEmpty())
        return platform::qt::from_qt(data.urls().front().toString());
    return {};
}

} // namespace

// The dialogs the workspace's parts ask through; made before the parts.
void TMainForm::build_dialogs() {
    feed_dialog_ = std::make_unique<feed_dialog_on_use>([this] { return feed_form(); });
    ExtractFeedForm = new TExtractFeedForm(this);
    AttentionForm = new TAttentionForm(this);
    options_dialog_ = std::make_unique<options_dialog_on_use>([this] { return options_form(); });
    // The help's pages link to each other.
    platform::qt::qt_web_view::set_own_pages_dir(platform::qt::to_qt(workspace_->help_dir()));

    TreeView1->installEventFilter(this);
    TreeView1->setDragEnabled(true);
    TreeView1->setAcceptDrops(true);
    TreeView1->setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    installEventFilter(this);
}

// The dialogs are made on their first use: the first sight of the window
// does not wait for them.
TFeedForm* TMainForm::feed_form() {
    if (!FeedForm) {
        FeedForm = new TFeedForm(this);
        FeedForm->enable_lookups(
            [this](const std::string& address, std::function<void(const looked_up_feed&)> done) {
                return workspace_->look_up_feed(address, std::move(done));
            });
    }
    return FeedForm;
}

TOptionsForm* TMainForm::options_form() {
    if (!OptionsForm) {
        OptionsForm =
            new TOptionsForm(program_.core.css_dir, program_.core.templates_dir, nullptr, this);
        OptionsForm->set_font_commands([this] { action("ChangeTreeFontAction")->trigger(); },
                                       [this] { action("ChangeListFontAction")->trigger(); });
    }
    return OptionsForm;
}

TImportFeedForm* TMainForm::import_feed_form() {
    if (!ImportFeedForm)
        ImportFeedForm = new TImportFeedForm(
            *desktop_,
            [this] { ImportFeedForm->import().insert_selected(feed_commands(), *desktop_); },
            [this] { ImportFeedForm->import().insert_all(program_.feed_list); }, this);
    return ImportFeedForm;
}

TSearchForm* TMainForm::search_form() {
    if (!SearchForm)
        SearchForm = new TSearchForm(this);
    return SearchForm;
}

TSavedSearchForm* TMainForm::saved_search_form() {
    if (!SavedSearchForm)
        SavedSearchForm = new TSavedSearchForm(this);
    return SavedSearchForm;
}

THighlightForm* TMainForm::highlight_form() {
    if (!HighlightForm)
        HighlightForm =
            new THighlightForm([this](int days) { workspace_->highlight_updated(days); }, this);
    return HighlightForm;
}

TDebugForm* TMainForm::debug_form() {
    if (!DebugForm)
        DebugForm = new TDebugForm(program_.log, this);
    return DebugForm;
}

void TMainForm::show_import_dialog() {
    import_feed_form()->show_like(*TreeView1);
}

std::optional<search_query> TMainForm::ask_search(std::optional<bool> selection) {
    return search_form()->ask(selection);
}

std::optional<saved_search_fields> TMainForm::ask_saved_search(const saved_search_fields& fields) {
    return saved_search_form()->ask(fields);
}

void TMainForm::run_with_input_held(bool& running, const std::function<void()>& work) {
    search_input_guard guard(this, running);
    work();
}

void TMainForm::process_events(bool user_input) {
    QCoreApplication::processEvents(user_input ? QEventLoop::AllEvents
                                               : QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::show_highlight_dialog() {
    highlight_form()->show_centred();
}

void TMainForm::show_log_window() {
    // The colours of the tree and the list, which a template may have made dark.
    const QPalette& colors = TreeView1->palette();
    debug_form()->show_over_owner(TreeView1->font(), colors.color(QPalette::Base),
                                  colors.color(QPalette::Text));
}

void TMainForm::show_links_window() {
    if (!LinksForm)
        LinksForm = std::make_unique<TLinksForm>(workspace_->links(), workspace_->links_tree(),
                                                 [this](const char* name) { return action(name); });
    const settings& values = program_.values();
    LinksForm->set_colors(values.windows_news_list_color_light, values.windows_news_list_color_dark,
                          values.windows_news_list_font_color);
    LinksForm->show_links(TreeView1->font(), ToolBar1->toolButtonStyle() != Qt::ToolButtonIconOnly,
                          frameGeometry());
}

void TMainForm::hide_links_window() {
    if (LinksForm)
        LinksForm->hide();
}

void TMainForm::show_about_box() {
    if (!AboutForm)
        AboutForm = new TAboutForm(*desktop_, workspace_->help_index(), this);
    AboutForm->show_modal();
}

void TMainForm::scale_windows(int percent) {
    scale_program_windows(percent, this);
}

// Nodes dragged from a tree move the main tree's selection onto the node under the drop;
// a text dropped on the tree starts a new feed, one dropped elsewhere opens a tab.
bool TMainForm::drop_event(QObject* watched, QEvent* event) {
    const bool on_tree = watched == TreeView1->viewport();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        const bool from_tree = qobject_cast<QTreeView*>(drag->source()) != nullptr;
        if ((on_tree && from_tree) || !dropped_text(*drag->mimeData()).empty()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    drop->acceptProposedAction();
    if (on_tree && ImportFeedForm && drop->source() == ImportFeedForm->TreeView1) {
        drop->setDropAction(Qt::IgnoreAction);
        ImportFeedForm->import().insert_selected(feed_commands(), *desktop_);
        return true;
    }
    if (on_tree && qobject_cast<QTreeView*>(drop->source())) {
        drop->setDropAction(Qt::IgnoreAction); // the model is ours: nothing is removed
        workspace_->drop_selection_on(
            tree_model_->node_at(TreeView1->indexAt(drop->position().toPoint())));
        return true;
    }
    const std::string text = dropped_text(*drop->mimeData());
    if (!text.empty())
        workspace_->address_dropped(text, on_tree);
    return true;
}

// Keys of the tree for the feed list's commands; the others go on to the tree.
bool TMainForm::tree_key(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const char* command = nullptr;
    if (key->key() == Qt::Key_Insert)
        command = modifiers == Qt::ControlModifier ? "NewFolderAction" : "NewFeedAction";
    else if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier)
        command = "DeleteFeedAction";
    else if (enter && modifiers == Qt::AltModifier)
        command = "ShowFeedPropertyAction";
    else if (enter && modifiers == Qt::ControlModifier)
        command = "OpenFeedInTabAction";
    else if (enter && modifiers == Qt::NoModifier)
        command = "MTRefreshAction";
    if (!command)
        return false;
    action(command)->trigger();
    return true;
}

} // namespace orvik
