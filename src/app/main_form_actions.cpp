// The main window's commands: actions with their captions, hints and keys, the main
// menu, the context menus of the tree, the list and the tab strip, and the tool bar.

#include "app/main_form.h"

#include "browse/feed_viewer.h"
#include "browse/page_tabs.h"
#include "browse/window_layout.h"
#include "content/ansi.h"
#include "feeds/feed_node.h"
#include "net/refresh_control.h"
#include "platform/qt/feed_tree_model.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"
#include "session/session.h"
#include "view/updated_feeds.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

namespace orvik {

using platform::qt::text;

QAction* TMainForm::action(const QString& name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

QAction* TMainForm::make_action(const char* name, const QString& caption, const QKeySequence& keys,
                                std::function<void()> run, const QString& hint) {
    auto* created = new QAction(caption, this);
    created->setObjectName(name);
    if (!keys.isEmpty()) {
        created->setShortcut(keys);
        // Shortcuts work wherever the focus is in the window, also in hidden menus.
        created->setShortcutContext(Qt::WindowShortcut);
        addAction(created);
    }
    if (!hint.isEmpty()) {
        created->setStatusTip(hint);
        created->setToolTip(hint);
    }
    connect(created, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions_[name] = created;
    return created;
}

void TMainForm::build_actions() {
    build_manage_actions();
    build_reading_actions();
    build_marks_actions();
    build_tab_actions();
    build_refresh_actions();
    build_log_actions();
    build_links_actions();
    build_shell_actions();
    build_tray_actions();
    build_help_actions();
    build_options_actions();
    build_menus();
    build_tool_bar();
    build_context_menus();
    add_marks_to_menus();
    build_help_menu();
    build_search_actions();
}

void TMainForm::build_reading_actions() {
    auto& viewer = *viewer_;
    make_action("ShowNextItemAction", text("Следующая запись"), QKeySequence("Ctrl+X"),
                [&viewer] { viewer.next_item(); });
    make_action("ShowPreviousItemAction", text("Предыдущая запись"), QKeySequence("Ctrl+Z"),
                [&viewer] { viewer.previous_item(); });
    make_action(
        "GoNextFeedAction", text("Вперед"), QKeySequence("Ctrl+."),
        [&viewer] { viewer.next_feed(); }, text("Следующий канал"))
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    make_action(
        "GoPrevFeedAction", text("Назад"), QKeySequence("Ctrl+,"),
        [&viewer] { viewer.previous_feed(); }, text("Предыдущий канал"))
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    make_action("HistoryPreviousAction", text("Вернуться к предыдущему"),
                QKeySequence("Alt+Backspace"), [&viewer] { viewer.go_back(); });
    make_action("ViewLinkAction", text("Открыть ссылку"), {},
                [&viewer] { viewer.view_links(false); });
    make_action("ViewLinkInBrowserAction", text("Открыть ссылку в браузере"), {},
                [&viewer] { viewer.view_link_in_browser(); });
    make_action("ViewAllLinksAction", text("Открыть все ссылки"), {},
                [&viewer] { viewer.view_links(true); });
    make_action("CopyLinkAction", text("Копировать ссылку"), {}, [&viewer] { viewer.copy_link(); });
    make_action(
        "CopyFeedLinkAction", text("Копировать ссылку"), {},
        [&viewer] { viewer.copy_feed_address(); }, text("Копировать ссылку на канал"));
    auto* show_list =
        make_action("ShowListAction", text("Показывать список новостей"), QKeySequence(Qt::Key_F8),
                    [this] { action("ShowListAction")->setChecked(layout_->toggle_list()); });
    show_list->setCheckable(true);
    show_list->setChecked(list_visible());
    make_action("LightColorAction", text("Светлый..."), {},
                [&viewer] { viewer.choose_light_color(); });
    make_action("DarkColorAction", text("Темный..."), {},
                [&viewer] { viewer.choose_dark_color(); });
    make_action("DefaultColorsAction", text("По умолчанию"), {},
                [&viewer] { viewer.default_colors(); });
    make_action(
        "N38", text("Свернуть"), {},
        [this] {
            feed_tree_.for_each([](platform::tree_node& node) { node.set_expanded(false); });
        },
        text("Свернуть дерево каналов"));
    make_action(
        "N39", text("Развернуть"), {},
        [this] { feed_tree_.for_each([](platform::tree_node& node) { node.set_expanded(true); }); },
        text("Развернуть дерево каналов"));
    auto* toolbar =
        make_action("ShowToolBarAction", text("Показывать панель инструментов"),
                    QKeySequence("Ctrl+F8"), [this] {
                        auto& options = *program_.core.app_settings.get();
                        options.windows_tool_bar_visible = !options.windows_tool_bar_visible;
                        ToolBar1->setVisible(options.windows_tool_bar_visible);
                        action("ShowToolBarAction")->setChecked(options.windows_tool_bar_visible);
                    });
    toolbar->setCheckable(true);
    toolbar->setChecked(program_.core.app_settings.get()->windows_tool_bar_visible);
    auto* captions =
        make_action("ShowCaptionsAction", text("Показывать подписи к кнопкам"), {}, [this] {
            auto& options = *program_.core.app_settings.get();
            options.windows_tool_bar_captions = !options.windows_tool_bar_captions;
            ToolBar1->setToolButtonStyle(options.windows_tool_bar_captions
                                             ? Qt::ToolButtonTextUnderIcon
                                             : Qt::ToolButtonIconOnly);
            action("ShowCaptionsAction")->setChecked(options.windows_tool_bar_captions);
        });
    captions->setCheckable(true);
    captions->setChecked(program_.core.app_settings.get()->windows_tool_bar_captions);
}

void TMainForm::build_tab_actions() {
    auto& tabs = *tabs_;
    make_action("NewTabAction", text("Новая вкладка"), QKeySequence("Ctrl+T"),
                [&tabs] { tabs.new_tab(); });
    make_action("ClosePageAction", text("Закрыть вкладку"), QKeySequence("Ctrl+W"), [this, &tabs] {
        tabs.CloseTab(static_cast<std::ptrdiff_t>(active_tab()));
    })->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    make_action("CloseAllPagesAction", text("Закрыть все вкладки"), QKeySequence("Ctrl+Shift+F4"),
                [&tabs] { tabs.close_all_tabs(); });
    make_action("RefreshTabsAction", text("Обновить вкладки"), {},
                [&tabs] { tabs.refresh_tabs(); });
    auto* back = make_action("BrowserGoBackAction", text("Назад"), QKeySequence("Ctrl+PgDown"),
                             [&tabs] { tabs.go_back(); });
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    make_action("BrowserGoForwardAction", text("Вперед"), {}, [&tabs] {
        tabs.go_forward();
    })->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    make_action("BrowserStopAction", text("Остановить"), {}, [&tabs] {
        tabs.stop();
    })->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    make_action("BrowserRefreshAction", text("Обновить"), {}, [&tabs] {
        tabs.refresh();
    })->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    make_action("BrowserGoHomeAction", text("Домой"), {}, [&tabs] {
        tabs.go_home();
    })->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    make_action(
        "IncreaseFontAction", text("Увеличить шрифт"),
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)),
        [&tabs] { tabs.zoom(+1); })
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    make_action(
        "DecreaseFontAction", text("Уменьшить шрифт"),
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)),
        [&tabs] { tabs.zoom(-1); })
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    make_action(
        "PrintAction", text("Печать..."), {}, [&tabs] { tabs.print(); }, text("Печать страницы"));
    make_action("PrintPreviewAction", text("&Предварительный просмотр..."), {},
                [&tabs] { tabs.print_preview(); });
    make_action("HtmlSaveAsAction", text("Сохранить данные как..."), {},
                [&tabs] { tabs.save_as(); });
    make_action("CopySelectionToClipboardAction", text("Копировать выделенное"),
                QKeySequence("Ctrl+Alt+C"), [&tabs] { tabs.copy_selection(true); });
    make_action("OpenInBrowserAction", text("Открыть в браузере"), QKeySequence("Ctrl+B"),
                [&tabs] { tabs.open_page_in_browser(); });
    make_action("OpenFeedInTabAction", text("Показать на отдельной вкладке"), {},
                [&tabs] { tabs.open_feed_in_tab(); });
    make_action("ShowItemInTabAction", text("Отобразить пункт на вкладке"),
                QKeySequence("Ctrl+Alt+O"), [&tabs] { tabs.show_items_in_tab(); });
    auto* navigation =
        make_action("ShowNavigationBarAction", text("Показывать панель навигации"), {}, [this] {
            const bool shown = !navigation_bar_visible();
            set_navigation_bar_visible(shown);
            program_.core.app_settings.get()->windows_navigation_bar_enabled = shown;
        });
    navigation->setCheckable(true);
    navigation->setVisible(false);
    // Ends the program as a close with Alt held does, after the shutdown preparation.
    make_action("ExitAppAction", text("&Выход"), QKeySequence("Ctrl+Q"),
                [this] { close_with_alt_held(); });
}

void TMainForm::build_refresh_actions() {
    auto& refresh = *refresh_;
    make_action("MTRefreshAction", text("Обновить канал"), QKeySequence(Qt::Key_F5), [&refresh] {
        refresh.refresh_selected();
    })->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    make_action("MTRefreshAllFeedsAction", text("Обновить все"), QKeySequence("Ctrl+F5"),
                [&refresh] { refresh.refresh_all(); })
        ->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    make_action("MTRefreshRestFeedsAction", text("Обновить все незакачанные"),
                QKeySequence("Shift+Ctrl+F5"), [&refresh] { refresh.refresh_rest(); });
    make_action("MTRefreshBadFeedsAction", text("Обновить все сбойные"), QKeySequence("Shift+F5"),
                [&refresh] { refresh.refresh_failed(); });
    make_action("ContinuousRefreshAction", text("Принудительно обновить канал"), {},
                [&refresh] { refresh.refresh_forced(); });
    make_action("MTStopRefreshAction", text("Остановить все"), QKeySequence(Qt::Key_F6),
                [&refresh] { refresh.stop_all(); })
        ->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    make_action("MTStopSelectedRefreshAction", text("Остановить выбранный канал"),
                QKeySequence("Ctrl+Alt+B"), [&refresh] { refresh.stop_selected(); });
    make_action("MTPauseRefreshAction", text("Приостановить обновление каналов"),
                QKeySequence("Ctrl+Alt+P"), [&refresh] { refresh.pause(); });
    make_action("MTResumeRefreshAction", text("Продолжить обновление каналов"),
                QKeySequence("Ctrl+Alt+R"), [&refresh] { refresh.resume(); });
    make_action("UpdateNowAction", text("Обновить по расписанию сейчас"), QKeySequence("Ctrl+U"),
                [&refresh] { refresh.scheduler_tick(); });
    make_action("N139", text("Начать обновление"), {}, [&refresh] { refresh.scheduler_tick(); });
    make_action("ReReadRSSFilesAction", text("Переформировать загруженные данные "), {}, [this] {
        refresh_->regenerate_pages(program_.page_generator, false);
        viewer_->reset_view_markers();
    });
    make_action("ReReadOutdateRSSFilesAction", text("Переформировать только устаревшие данные"),
                QKeySequence("Ctrl+R"), [this] {
                    refresh_->regenerate_pages(program_.page_generator, true);
                    viewer_->reset_view_markers();
                });
    make_action("ReReadRSSFileAction", text("Перечитать RSS файл канала"), {}, [this] {
        if (refresh_->reread_selected(program_.page_generator)) {
            viewer_->reset_view_markers();
            viewer_->show_node(feed_tree_.selected(), false);
        }
    });
    auto* offline = make_action("OffLineAction", text("Автономный режим"), {}, [this] {
        viewer_->set_offline_mode(action("OffLineAction")->isChecked());
    });
    offline->setCheckable(true);
    auto* modes = new QActionGroup(this);
    const std::pair<const char*, const char*> mode_items[] = {
        {"N89", "Обновлять каналы по расписанию"},
        {"N141", "Не обновлять каналы"},
        {"N142", "Обновлять все каналы при запуске"}};
    for (int mode = 0; mode < 3; ++mode) {
        auto* item = make_action(mode_items[mode].first, text(mode_items[mode].second), {},
                                 [this, mode] { choose_update_mode(mode); });
        item->setCheckable(true);
        modes->addAction(item);
    }
    auto* proxy = make_action("N158", text("Использовать прокси"), {},
                              [this] { refresh_->set_proxy_enabled(action("N158")->isChecked()); });
    proxy->setCheckable(true);
    make_action(
        "ShowUpdatedFeedsAction", text("Показать обновленные каналы"), QKeySequence("Ctrl+N"),
        [this] { ShowUpdatedFeedsAction(); }, text("Показать обновленные каналы в отдельном окне"));
}

void TMainForm::choose_update_mode(int mode) {
    const orvik::update_mode modes[] = {orvik::update_mode::scheduled, orvik::update_mode::never,
                                        orvik::update_mode::at_start};
    refresh_->choose_update_mode(modes[mode]);
}

void TMainForm::ShowUpdatedFeedsAction() {
    orvik::updated_feeds_hooks hooks;
    hooks.show_title = [this](const std::string& title) { set_status_panel(0, title); };
    hooks.process_messages = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const std::string& page = orvik::render_updated_feeds(program_.page_generator, feed_tree_,
                                                          program_.core.feeds_dir, hooks);
    tabs_->ShowHtmlInTab(page, ansi("Обновленные каналы"), true);
}

void TMainForm::build_menus() {
    QMenu* file = menuBar()->addMenu(text("&Файл"));
    file->addAction(action("OpenOPMLAction"));
    file->addSeparator();
    QMenu* exchange = file->addMenu(text("&Импорт/Экспорт каналов"));
    exchange->setObjectName("ImportExportMenu");
    exchange->addActions({action("ExportOPMLAction"), action("ExportOPML_UTF8Action")});
    exchange->addSeparator();
    exchange->addAction(action("ImportFeedAction"));
    file->addSeparator();
    file->addActions({action("HtmlSaveAsAction")});
    file->addSeparator();
    file->addActions({action("PrintAction"), action("PrintPreviewAction")});
    file->addSeparator();
    file->addAction(action("OffLineAction"));
    file->addSeparator();
    file->addAction(action("ExitAppAction"));

    QMenu* view = menuBar()->addMenu(text("&Вид"));
    view->addAction(action("FullScreenAction"));
    view->addSeparator();
    view->addActions({action("ShowToolBarAction"), action("ShowCaptionsAction"),
                      action("ShowNavigationBarAction"), action("ShowListAction"),
                      action("TrayMinimizationAction")});
    view->addSeparator();
    view->addActions({action("IncreaseFontAction"), action("DecreaseFontAction")});
    view->addSeparator();
    view->addActions({action("IncreasePanelsFontAction"), action("DecreasePanelsFontAction")});

    QMenu* feeds = menuBar()->addMenu(text("&Каналы"));
    feeds->setObjectName("FeedsMenu");
    feeds->addActions({action("NewFeedAction"), action("NewFolderAction"),
                       action("DeleteFeedAction"), action("StateChangeAction")});
    feeds->addSeparator();
    feeds->addActions({action("MTRefreshAction"), action("MTRefreshAllFeedsAction"),
                       action("MTRefreshRestFeedsAction"), action("MTRefreshBadFeedsAction"),
                       action("ContinuousRefreshAction")});
    feeds->addSeparator();
    feeds->addActions({action("MTStopRefreshAction"), action("MTStopSelectedRefreshAction")});
    feeds->addSeparator();
    QMenu* automatic = feeds->addMenu(text("&Автоматическое обновление"));
    automatic->addActions({action("N89"), action("N141"), action("N142")});
    automatic->addSeparator();
    automatic->addAction(action("N139"));
    feeds->addActions({action("UpdateNowAction"), action("N158")});
    feeds->addSeparator();
    feeds->addActions({action("ReReadRSSFilesAction"), action("ReReadOutdateRSSFilesAction")});
    feeds->addSeparator();
    feeds->addActions({action("ShowUpdatedFeedsAction"), action("ShowNextItemAction"),
                       action("ShowPreviousItemAction"), action("GoNextFeedAction"),
                       action("GoPrevFeedAction"), action("HistoryPreviousAction")});
    feeds->addSeparator();
    feeds->addAction(action("OpenInBrowserAction"));
    feeds->addSeparator();
    feeds->addActions({action("ExtractFeedAction"), action("ExtractFeedFromBufferAction")});
    feeds->addSeparator();
    feeds->addAction(action("ShowOptionsAction"));

    QMenu* tabs = menuBar()->addMenu(text("В&кладки"));
    tabs->addActions({action("NewTabAction"), action("ClosePageAction"),
                      action("CloseAllPagesAction"), action("RefreshTabsAction")});
    tabs->addSeparator();
    tabs->addActions({action("ShowItemInTabAction"), action("CopySelectionToClipboardAction")});

    build_links_menu();
}

void TMainForm::build_tool_bar() {
    ToolBar1 = addToolBar(text("Панель инструментов"));
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(20, 20));
    ToolBar1->addActions(
        {action("GoPrevFeedAction"), action("GoNextFeedAction"), action("FullScreenAction")});
    ToolBar1->addSeparator();
    ToolBar1->addActions({action("MTRefreshAction"), action("MTRefreshAllFeedsAction"),
                          action("MTStopRefreshAction")});
    ToolBar1->addSeparator();
    ToolBar1->addActions(
        {action("NewFeedAction"), action("DeleteFeedAction"), action("StateChangeAction")});

    auto* buttons = CoolBar2->findChild<QToolBar*>("ToolBar2");
    buttons->addActions({action("BrowserGoBackAction"), action("BrowserGoForwardAction"),
                         action("BrowserStopAction"), action("BrowserRefreshAction"),
                         action("BrowserGoHomeAction"), action("IncreaseFontAction"),
                         action("DecreaseFontAction")});
    buttons->addSeparator();
    buttons->addActions({action("FullScreenAction"), action("ClosePageAction")});
}

void TMainForm::build_context_menus() {
    list_menu_ = new QMenu(this);
    list_menu_->addActions({action("ViewLinkAction"), action("ViewLinkInBrowserAction"),
                            action("ShowItemInTabAction"), action("CopyLinkAction"),
                            action("ViewAllLinksAction"), action("NewTabAction")});
    list_menu_->addAction(action("SaveLinkAction"));
    list_menu_->setDefaultAction(action("ViewLinkAction"));
    list_menu_->addSeparator();
    list_menu_->addActions({action("ShowNextItemAction"), action("ShowPreviousItemAction")});
    list_menu_->addSeparator();
    QMenu* colors = list_menu_->addMenu(text("Цвет"));
    colors->addActions({action("LightColorAction"), action("DarkColorAction")});
    colors->addSeparator();
    colors->addAction(action("DefaultColorsAction"));
    list_menu_->addActions({action("ChangeListFontAction"), action("IncreasePanelsFontAction"),
                            action("DecreasePanelsFontAction")});
    list_menu_->addSeparator();
    list_menu_->addActions({action("ShowListAction"), action("ReReadRSSFileAction")});
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        list_menu_->popup(ListView1->viewport()->mapToGlobal(at));
    });

    tree_menu_ = new QMenu(this);
    tree_menu_->addActions(
        {action("MTRefreshAction"), action("OpenFeedInTabAction"), action("CopyFeedLinkAction")});
    tree_menu_->addSeparator();
    tree_menu_->addActions({action("ShowFeedPropertyAction"), action("NewFeedAction"),
                            action("NewFolderAction"), action("DeleteFeedAction"),
                            action("StateChangeAction")});
    tree_menu_->setDefaultAction(action("ShowFeedPropertyAction"));
    tree_menu_->addSeparator();
    tree_menu_->addActions(
        {action("SortTreeAction"), action("TreeAutoExpandAction"), action("ClearMarkingAction")});
    QMenu* tree_exchange = tree_menu_->addMenu(text("Импорт/Экспорт"));
    tree_exchange->setObjectName("TreeImportExportMenu");
    tree_exchange->addActions({action("ImportFeedAction"), action("ExportOPMLAction")});
    tree_menu_->addSeparator();
    tree_menu_->addActions({action("ChangeTreeFontAction"), action("IncreasePanelsFontAction"),
                            action("DecreasePanelsFontAction")});
    tree_menu_->addActions({action("N38"), action("N39")});
    QMenu* debug = tree_menu_->addMenu(text("Отладка"));
    debug->addAction(action("ReReadRSSFileAction"));
    debug->addSeparator();
    debug->addActions({action("N161"), action("N160")});
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (platform::tree_node* node = tree_model_->node_at(TreeView1->indexAt(at)))
            feed_tree_.select(node);
        tree_menu_->popup(TreeView1->viewport()->mapToGlobal(at));
    });

    tab_menu_ = new QMenu(this);
    tab_menu_->addActions({action("NewTabAction"), action("ClosePageAction"),
                           action("CloseAllPagesAction"), action("RefreshTabsAction")});
    tab_menu_->setDefaultAction(action("ClosePageAction"));
    tab_menu_->addSeparator();
    tab_menu_->addAction(action("FullScreenAction"));
    tab_menu_->addSeparator();
    tab_menu_->addActions({action("ShowNavigationBarAction"), action("ShowListAction")});
    tab_menu_->addSeparator();
    tab_menu_->addAction(action("OpenInBrowserAction"));
    tab_menu_->addSeparator();
    tab_menu_->addActions({action("IncreaseFontAction"), action("DecreaseFontAction")});
    PageControl1->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        PageControl1->tabBar(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { tab_menu_->popup(PageControl1->tabBar()->mapToGlobal(at)); });
}

} // namespace orvik
