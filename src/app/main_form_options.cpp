// The main window's side of the options dialog: its command, what only the window can
// apply (the scale, the proxy menu item, fonts, the schedule, the news list's visibility),
// and the scale of every window.

#include "app/main_form.h"
#include "app/options_form.h"
#include "options/options_command.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_timer.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QFont>

namespace orvik {

void TMainForm::build_options_actions() {
    OptionsForm =
        new TOptionsForm(program_.core.css_dir, program_.core.templates_dir, nullptr, this);
    OptionsForm->set_font_commands([this] { action("ChangeTreeFontAction")->trigger(); },
                                   [this] { action("ChangeListFontAction")->trigger(); });
    options_parts parts;
    parts.program = &program_;
    parts.tree = &feed_tree_;
    parts.list = &news_list_;
    parts.viewer = viewer_.get();
    parts.tabs = tabs_.get();
    parts.feed_commands = feed_commands_.get();
    parts.desktop = desktop_.get();
    parts.dialog = OptionsForm;
    parts.scale_windows = [this](int percent) { scale_windows(percent); };
    parts.show_proxy_choice = [this](bool enabled) { action("N158")->setChecked(enabled); };
    parts.apply_view_settings = [this] { ApplyViewSettings(); };
    parts.apply_schedule = [this] { apply_schedule(); };
    parts.list_shown = [this] { return action("ShowListAction")->isChecked(); };
    parts.toggle_list = [this] { action("ShowListAction")->trigger(); };
    options_ = std::make_unique<options_command>(parts);
    make_action("ShowOptionsAction", QString::fromUtf8("&Настройки..."), QKeySequence("Ctrl+O"),
                [this] { ShowOptionsAction(); });
}

void TMainForm::ShowOptionsAction() {
    options_->show();
}

// Relative to the application's font as it was before any scaling, so that applying the
// same scale twice changes nothing.
void TMainForm::scale_windows(int percent) {
    const char* const unscaled_property = "orvik_unscaled_font";
    if (!qApp->property(unscaled_property).isValid())
        qApp->setProperty(unscaled_property, QApplication::font());
    const QFont unscaled = qApp->property(unscaled_property).value<QFont>();
    QFont scaled = unscaled;
    if (unscaled.pointSizeF() > 0)
        scaled.setPointSizeF(unscaled.pointSizeF() * percent / 100.0);
    else
        scaled.setPixelSize(std::max(1, unscaled.pixelSize() * percent / 100));
    QApplication::setFont(scaled);
}

// The scheduler's timer and the update mode's menu items as the settings now say.
void TMainForm::apply_schedule() {
    const auto& options = program_.values();
    Timer1->set_enabled(options.updating_schedule_enabled);
    const char* mode = options.updating_schedule_enabled ? "N89"
                       : options.updating_start_enabled  ? "N142"
                                                         : "N141";
    action(mode)->setChecked(true);
}

} // namespace orvik
