// The main window's side of the download log: the switch, the command that shows the log
// window, and the window itself.

#include "app/debug_form.h"
#include "app/main_form.h"
#include "session/session.h"

#include <QAction>
#include <QTreeView>

namespace orvik {

void TMainForm::build_log_actions() {
    DebugForm = new TDebugForm(program_.log, this);
    QAction* logging =
        make_action("N161", QString::fromUtf8("Вести протокол загрузки"), {},
                    [this] { program_.log.set_enabled(action("N161")->isChecked()); });
    logging->setCheckable(true);
    logging->setChecked(program_.log.enabled());
    make_action("ShowDebugAction", QString::fromUtf8("Показать окно отладочной информации..."),
                QKeySequence("Ctrl+D"), [this] { ShowDebugAction(); });
    make_action("N160", QString::fromUtf8("Показать протокол загрузки..."), {},
                [this] { ShowDebugAction(); });
}

// Whoever opens the log wants the next run in it.
void TMainForm::ShowDebugAction() {
    action("N161")->setChecked(true);
    program_.log.set_enabled(true);
    // The colours of the tree and the list, which a template may have made dark.
    const QPalette& colors = TreeView1->palette();
    DebugForm->show_over_owner(TreeView1->font(), colors.color(QPalette::Base),
                               colors.color(QPalette::Text));
}

} // namespace orvik
