#include "platform/qt/qt_desktop.h"

#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace platform::qt {

namespace {

// Builds Qt's filter string: the caption "Pages" with the patterns "*.htm *.html" gives "Pages
// (*.htm *.html)", and several filters are joined with ";;". An empty list gives an empty string,
// which sets no filter.
QString filter_text(const std::vector<file_filter>& filters) {
    QStringList parts;
    for (const auto& filter : filters)
        parts << to_qt(filter.caption) + " (" + to_qt(filter.patterns) + ")";
    return parts.join(";;");
}

std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return from_qt(path);
}

} // namespace

namespace {

void set_up_box(QMessageBox& box, const std::string& text, const std::string& caption,
                message_buttons buttons, message_icon icon) {
    box.setWindowTitle(to_qt(caption));
    box.setText(to_qt(text));
    switch (icon) {
    case message_icon::none:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case message_icon::information:
        box.setIcon(QMessageBox::Information);
        break;
    case message_icon::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case message_icon::error:
        box.setIcon(QMessageBox::Critical);
        break;
    case message_icon::question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case message_buttons::ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case message_buttons::ok_cancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case message_buttons::yes_no:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case message_buttons::yes_no_cancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
}

message_result result_of(int answer) {
    switch (answer) {
    case QMessageBox::Ok:
        return message_result::ok;
    case QMessageBox::Yes:
        return message_result::yes;
    case QMessageBox::No:
        return message_result::no;
    default:
        return message_result::cancel;
    }
}

} // namespace

message_result qt_desktop::message_box(const std::string& text, const std::string& caption,
                                       message_buttons buttons, message_icon icon) {
    QMessageBox box(parent_);
    set_up_box(box, text, caption, buttons, icon);
    return result_of(box.exec());
}

message_result qt_desktop::message_box_with_check(const std::string& text,
                                                  const std::string& caption,
                                                  message_buttons buttons, message_icon icon,
                                                  const std::string& check_text, bool& checked) {
    QMessageBox box(parent_);
    set_up_box(box, text, caption, buttons, icon);
    auto* check = new QCheckBox(to_qt(check_text), &box);
    check->setChecked(checked);
    box.setCheckBox(check);
    const message_result answer = result_of(box.exec());
    checked = check->isChecked();
    return answer;
}

std::optional<std::string> qt_desktop::open_file_dialog(const std::string& caption,
                                                        const std::vector<file_filter>& filters,
                                                        const std::string& initial_path) {
    return chosen(QFileDialog::getOpenFileName(parent_, to_qt(caption), to_qt(initial_path),
                                               filter_text(filters)));
}

std::optional<std::string> qt_desktop::save_file_dialog(const std::string& caption,
                                                        const std::vector<file_filter>& filters,
                                                        const std::string& initial_path) {
    return chosen(QFileDialog::getSaveFileName(parent_, to_qt(caption), to_qt(initial_path),
                                               filter_text(filters)));
}

std::optional<std::string> qt_desktop::folder_dialog(const std::string& caption,
                                                     const std::string& initial_path) {
    return chosen(QFileDialog::getExistingDirectory(parent_, to_qt(caption), to_qt(initial_path)));
}

std::string qt_desktop::clipboard_text() {
    return from_qt(QGuiApplication::clipboard()->text());
}

void qt_desktop::set_clipboard_text(const std::string& text) {
    QGuiApplication::clipboard()->setText(to_qt(text));
}

bool qt_desktop::shell_open(const std::string& address) {
    const QString text = to_qt(address);
    const QUrl url =
        QFileInfo::exists(text) ? QUrl::fromLocalFile(text) : QUrl::fromUserInput(text);
    return url.isValid() && QDesktopServices::openUrl(url);
}

// Override cursors stack: after two calls with true, one with false still leaves the wait cursor,
// so each true needs its own false.
void qt_desktop::set_busy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace platform::qt
