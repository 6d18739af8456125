// The main window as the reading commands see it: panels, captions, tabs, the
// navigation bar and the news list's colours.

#include "app/links_form.h"
#include "app/main_form.h"

#include "platform/qt/news_list_model.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_web_view.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::from_qt;
using platform::qt::to_qt;

void TMainForm::set_status_panel(int panel, const std::string& text) {
    if (panel < 0 || panel >= 3)
        return;
    const QString shown = to_qt(text);
    if (StatusPanels[panel]->text() == shown)
        return;
    StatusPanels[panel]->setText(shown);
    // A narrow window cuts a long reason off; the whole of it shows on hovering.
    StatusPanels[panel]->setToolTip(shown);
    FormResize();
}

std::string TMainForm::status_panel(int panel) const {
    return panel >= 0 && panel < 3 ? from_qt(StatusPanels[panel]->text()) : std::string();
}

void TMainForm::set_title(const std::string& text) {
    // Only the window's own title: the desktop appends the application's display name to
    // every title that does not end with it, so changing that name piles titles up.
    setWindowTitle(to_qt(text));
}

bool TMainForm::shift_held() const {
    // queryKeyboardModifiers asks the system for the keys held at this moment, while
    // keyboardModifiers would report them as of the last event Qt handled.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void TMainForm::make_tree_selection_visible() {
    // With no current item the index is invalid, and scrollTo then leaves the tree where it is.
    TreeView1->scrollTo(TreeView1->currentIndex());
}

bool TMainForm::list_visible() const {
    // isHidden asks about the list itself, so the answer holds while the window is not on screen,
    // when isVisible would be false.
    return !ListView1->isHidden();
}

void TMainForm::set_list_visible(bool visible) {
    ListView1->setVisible(visible);
    // A splitter's handle 1 lies just before its widget at index 1, so the bar between the panes
    // comes and goes with the list.
    Splitter2->handle(1)->setVisible(visible);
}

void TMainForm::set_list_colors(orvik::color light, orvik::color dark, orvik::color font) {
    // The model takes the dark colour first, the reverse of this method's own order.
    list_model_->set_row_colors(dark, light);
    // A font colour of 0 leaves the model's font colour as it was; LinksForm is still handed the
    // 0.
    if (font != 0)
        list_model_->set_font_color(font);
    const QColor background = platform::qt::from_window_color(light);
    for (QWidget* widget : {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(TreeView1)}) {
        // The palette is copied, changed and set back, so its other colours stay. Base is what
        // item views paint behind their rows.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, background);
        widget->setPalette(palette);
    }
    if (LinksForm)
        LinksForm->set_colors(light, dark, font);
}

std::optional<orvik::color> TMainForm::choose_color(orvik::color initial) {
    const QColor chosen = QColorDialog::getColor(platform::qt::from_window_color(initial), this);
    // Cancelling the colour dialog yields an invalid colour, which becomes nullopt.
    if (!chosen.isValid())
        return std::nullopt;
    // Red sits in the low byte, then green, then blue: 255, 128, 0 gives 255 + 32768 + 0 = 33023.
    return chosen.red() + chosen.green() * 256 + chosen.blue() * 65536;
}

std::size_t TMainForm::tab_count() const {
    return static_cast<std::size_t>(PageControl1->count());
}

std::size_t TMainForm::active_tab() const {
    // Qt reports -1 when there are no tabs; max turns it into 0 before the cast to an unsigned
    // type could make it huge.
    return static_cast<std::size_t>(std::max(0, PageControl1->currentIndex()));
}

void TMainForm::set_active_tab(std::size_t index) {
    // setCurrentIndex emits currentChanged before it returns, so the flag is up for the whole of
    // that signal and down again when the navigation bar is placed.
    changing_tabs_ = true;
    PageControl1->setCurrentIndex(static_cast<int>(index));
    changing_tabs_ = false;
    place_navigation_bar();
}

void TMainForm::set_tab_caption(std::size_t index, const std::string& caption) {
    // Qt reads a single & in a tab's text as a shortcut mark, so "R&D" is stored as "R&&D" and
    // tab_caption halves it again. The tool tip gets the plain caption.
    PageControl1->setTabText(static_cast<int>(index), to_qt(caption).replace('&', "&&"));
    PageControl1->setTabToolTip(static_cast<int>(index), to_qt(caption));
}

std::string TMainForm::tab_caption(std::size_t index) const {
    return from_qt(PageControl1->tabText(static_cast<int>(index)).replace("&&", "&"));
}

void TMainForm::set_tab_state(std::size_t index, tab_state state) {
    // The state's number is the index into this array, so the pictures must keep the order of
    // tab_state, and a new state needs a picture here.
    const QStyle::StandardPixmap images[] = {QStyle::SP_BrowserReload, QStyle::SP_FileIcon,
                                             QStyle::SP_MessageBoxWarning};
    PageControl1->setTabIcon(static_cast<int>(index),
                             style()->standardIcon(images[static_cast<int>(state)]));
    // The state is kept as the tab's own data, so it moves with the tab when indexes shift;
    // tab_state_of reads it back from there.
    PageControl1->tabBar()->setTabData(static_cast<int>(index), static_cast<int>(state));
}

tab_state TMainForm::tab_state_of(std::size_t index) const {
    const QVariant state = PageControl1->tabBar()->tabData(static_cast<int>(index));
    // A tab that was never given a state has no valid data and counts as loaded.
    return state.isValid() ? static_cast<tab_state>(state.toInt()) : tab_state::loaded;
}

platform::web_view& TMainForm::add_tab(bool /*silent*/) {
    // Qt's views show no dialogs of their own for script errors, so every view is silent.
    auto* view = new platform::qt::qt_web_view;
    view->setObjectName("CreatedView");
    view->leave_drops_to_window();
    changing_tabs_ = true;
    // The view must end up beneath the page, since tab_view and remove_tab look for it with
    // findChild. The caption starts empty, to be set with set_tab_caption.
    PageControl1->addTab(make_tab_page(view), QString());
    changing_tabs_ = false;
    return *view;
}

void TMainForm::remove_tab(std::size_t index) {
    QWidget* page = PageControl1->widget(static_cast<int>(index));
    if (!page)
        return;
    if (CoolBar2->parentWidget() == page) {
        CoolBar2->setParent(nullptr);
        place_navigation_bar();
    }
    changing_tabs_ = true;
    // removeTab takes the page out of the control without deleting it, so the pointer stays good
    // for the deletes below.
    PageControl1->removeTab(static_cast<int>(index));
    changing_tabs_ = false;
    // The view goes first, then its tab.
    delete page->findChild<platform::qt::qt_web_view*>();
    delete page;
}

platform::web_view* TMainForm::tab_view(std::size_t index) const {
    // The first tab shows the form's fixed view; the others are searched for in their page. An
    // index without a page gives null.
    if (index == 0)
        return CppWebBrowser1;
    QWidget* page = PageControl1->widget(static_cast<int>(index));
    return page ? page->findChild<platform::qt::qt_web_view*>() : nullptr;
}

void TMainForm::set_navigation_bar_visible(bool visible) {
    // Moving a widget to another parent hides it, so the visibility is set after the bar has been
    // placed.
    place_navigation_bar();
    CoolBar2->setVisible(visible);
}

bool TMainForm::navigation_bar_visible() const {
    return !CoolBar2->isHidden();
}

void TMainForm::set_address_text(const std::string& text) {
    Edit1->setText(to_qt(text));
}

std::string TMainForm::address_text() const {
    return from_qt(Edit1->text());
}

} // namespace orvik
