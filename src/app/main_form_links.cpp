// The main window's side of the saved links: the commands, the "&Избранное" menu and the
// links window, all forwarding to saved_links.

#include "app/links_form.h"
#include "app/main_form.h"
#include "browse/page_tabs.h"
#include "links/saved_links.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_text.h"
#include "session/session.h"
#include "view/rss2list.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>

namespace orvik {

using platform::qt::text;

// Joins the program's list of saved links to its commands, menu and window. The saved_links object
// made here does the work, and actions registered by name lead to it. The actions must exist
// before the menu is built, because the menu looks them up by name. The window is made when first
// asked for and then kept until closing, when it goes before the links are saved and the list is
// detached.
void TMainForm::build_links_actions() {
    links_parts parts;
    parts.link_list = &program_.link_list;
    parts.tree = &links_tree_;
    parts.desktop = desktop_.get();
    parts.pool = program_.pool.pool_ref();
    parts.paths = program_.paths();
    parts.open = [this](const std::string& address, const std::string& caption) {
        tabs_->open_link(address, caption);
    };
    links_ = std::make_unique<saved_links>(parts);

    // The handlers below keep this reference, so they work only as long as links_ holds the same
    // object.
    auto& links = *links_;
    make_action("ShowSavedLinksAction", text("Избранные ссылки..."), QKeySequence("F9"),
                [this] { ShowSavedLinksAction(); });
    make_action("SaveLinkAction", text("Сохранить ссылку в избранное"), {},
                [this] { SaveLinkAction(); });
    make_action("OpenSavedLinkAction", text("Открыть"), {}, [&links] { links.open_selected(); });
    make_action("OpenAllSavedLinksAction", text("Открыть все"), {}, [&links] { links.open_all(); });
    // The window is hidden only when clear() reports true; otherwise it stays open with its links.
    make_action("ClearSavedLinksAction", text("Очистить"), {}, [this] {
        if (links_->clear() && LinksForm)
            LinksForm->hide();
    });
    make_action("DownloadSavedLinkAction", text("Загрузить избранную ссылку"), {},
                [&links] { links.download_selected(); });
    make_action("DownloadAllSavedLinksAction", text("Загрузить все избранные ссылки"), {},
                [&links] { links.download_all(); });
    make_action("ShowSavedFileAction", text("Показать загруженный файл"), {},
                [&links] { links.show_file(); });
    make_action("ShowAllSavedFilesActionExecute", text("Показать все загруженные файлы"), {},
                [&links] { links.show_all_files(); });
    make_action("ExportSavedLinksAction", text("Сохранить как..."), {},
                [&links] { links.export_with_dialog(); });
}

void TMainForm::build_links_menu() {
    QMenu* saved = menuBar()->addMenu(text("&Избранное"));
    saved->addAction(action("ShowSavedLinksAction"));
    saved->addSeparator();
    // The same commands under the longer captions the main menu gives them.
    const std::pair<const char*, const char*> entries[] = {
        {"OpenAllSavedLinksAction", "&Открыть все избранные ссылки"},
        {"DownloadAllSavedLinksAction", "Загрузить все избранные ссылки"},
        {"ShowAllSavedFilesActionExecute", "Показать все загруженные файлы"},
        {"ClearSavedLinksAction", "Очистить избранные ссылки"}};
    // An action has one text, so each entry is an action of its own that triggers the named one.
    // Choosing the last entry runs ClearSavedLinksAction, including the hiding of the window.
    for (const auto& [name, caption] : entries) {
        QAction* entry = saved->addAction(text(caption));
        connect(entry, &QAction::triggered, action(name), &QAction::trigger);
    }
}

void TMainForm::ShowSavedLinksAction() {
    if (!LinksForm)
        LinksForm = std::make_unique<TLinksForm>(*links_, links_tree_,
                                                 [this](const char* name) { return action(name); });
    // Font and button style are passed at each showing, so changes made since the last one are
    // picked up.
    LinksForm->show_links(TreeView1->font(), ToolBar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
}

void TMainForm::SaveLinkAction() {
    links_->save_news_item(news_list_, program_.news_list_filler.links());
}

// The window was given references to *links_ and links_tree_, so it is destroyed first. Saving is
// skipped when links_ was never made or is not attached, and it must come before the list is
// detached.
void TMainForm::close_links() {
    LinksForm.reset();
    if (links_ && links_->attached())
        links_->save();
    program_.link_list.attach(nullptr);
}

} // namespace orvik
