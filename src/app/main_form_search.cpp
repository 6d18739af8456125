// The searches over the stored feeds and the marking of recently updated feeds: their
// commands, the search dialog and the highlight dialog.

#include "app/highlight_form.h"
#include "app/main_form.h"
#include "app/search_form.h"
#include "platform/qt/qt_text.h"

#include "browse/page_tabs.h"
#include "browse/window_layout.h"
#include "content/ansi.h"
#include "content/encoding.h"
#include "feeds/feed_node.h"
#include "manage/feed_list_commands.h"
#include "session/session.h"
#include "view/highlight_feeds.h"
#include "view/news_search.h"
#include "view/page_generator.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace orvik {

using platform::qt::text;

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

// The searches make their pages with a generator of their own: the window processes
// messages while a page is made, and those may show a feed with the shared one.
rss2html search_page_generator(session& program) {
    rss2html generator;
    proxy_lock_ptr<settings> values(program.core.app_settings);
    configure_page_generator(generator, *values, program.core.program_dir);
    return generator;
}

} // namespace

void TMainForm::build_search_actions() {
    SearchForm = new TSearchForm(this);
    HighlightForm = new THighlightForm(
        [this](int days) {
            if (days > 0)
                highlight_updated_feeds(feed_tree_, days, program_.time());
            else
                action("ClearMarkingAction")->trigger();
        },
        this);
    make_action("SearchAction", text("Поиск в новостях"), QKeySequence(Qt::Key_F7),
                [this] { SearchActionExecute(); });
    layout_->set_search_stopper([this] { return std::exchange(search_running_, false); });
    make_action("SearchAction2", text("Поиск в новостях"), QKeySequence("Ctrl+F7"),
                [this] { SearchAction2Execute(); });
    make_action(
        "HighlightFeedsAction", text("Выделить обновленные за сутки"), QKeySequence("Ctrl+M"),
        [this] { HighlightFeedsActionExecute(); }, text("Выделить обновленные сегодня"));
    make_action("ShowHighlightFormAction", text("Подсветка обновленных каналов..."),
                QKeySequence("Ctrl+H"), [this] { ShowHighlightFormActionExecute(); });
    if (auto* feeds = menuBar()->findChild<QMenu*>("FeedsMenu")) {
        feeds->addSeparator();
        feeds->addActions({action("SearchAction"), action("HighlightFeedsAction"),
                           action("ShowHighlightFormAction")});
    }
}

std::optional<bool> TMainForm::search_selection_wanted() const {
    const platform::tree_node* node = feed_tree_.selected();
    if (!node)
        return std::nullopt;
    return feed_tree_.selection().size() > 1 || is_folder_node(*node);
}

search_hooks TMainForm::search_window_hooks() {
    search_hooks hooks;
    hooks.show_status = [this](int panel, const std::string& status) {
        set_status_panel(panel, status);
    };
    hooks.process_messages = [] { QCoreApplication::processEvents(); };
    return hooks;
}

void TMainForm::SearchActionExecute() {
    if (searching_)
        return;
    const auto query = SearchForm->ask(search_selection_wanted());
    if (!query)
        return;
    searching_ = search_running_ = true;
    try {
        search_input_guard guard(this, search_running_);
        search_hooks hooks = search_window_hooks();
        hooks.keep_going = [this] { return search_running_; };
        rss2html generator = search_page_generator(program_);
        const std::string& page =
            render_news_search(generator, feed_tree_, program_.core.feeds_dir, *query, hooks);
        std::string shown_query = query->text;
        if (!query->match_case)
            lower_case(shown_query);
        tabs_->ShowHtmlInTab(page, ansi("Поиск: ") + shown_query, true);
    } catch (const std::exception&) {
        set_status_panel(2, "Error: SA");
    }
    searching_ = search_running_ = false;
}

void TMainForm::SearchAction2Execute() {
    if (searching_)
        return;
    const auto query = SearchForm->ask(search_selection_wanted());
    if (!query)
        return;
    searching_ = true;
    try {
        // This search has no stop; the flag stays down, so Escape changes nothing.
        bool stop_ignored = true;
        search_input_guard guard(this, stop_ignored);
        rss2html generator = search_page_generator(program_);
        const numbered_search_result result =
            search_news_numbered(generator, feed_tree_, program_.core.feeds_dir,
                                 program_.core.pages_dir, *query, search_window_hooks());
        if (result.written)
            tabs_->OpenUrlInTab(result.page_path, ansi("Поиск: ") + query->text, true);
        else
            set_status_panel(2, ansi("Не удалось записать ") + result.page_path);
    } catch (const std::exception&) {
        set_status_panel(2, "Error: SA2");
    }
    searching_ = false;
}

void TMainForm::HighlightFeedsActionExecute() {
    highlight_updated_feeds(feed_tree_, 0, program_.time());
}

void TMainForm::ShowHighlightFormActionExecute() {
    HighlightForm->show_centred();
}

} // namespace orvik
