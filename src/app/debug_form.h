#pragma once
// The download log window ("Протокол загрузки"): the log's text and the run's byte total.
// It shows the session's download_log and only forwards to it. Closing hides it; the
// log stays until Delete clears it.

#include "log/download_log.h"

#include <QWidget>

class QPlainTextEdit;
class QStatusBar;
class QTimer;

namespace orvik {

class TDebugForm : public QWidget, public download_log_observer {
    Q_OBJECT
public:
    // A tool window of `owner`: above it, without a task-bar button of its own.
    TDebugForm(download_log& log, QWidget* owner);
    ~TDebugForm() override;

    // Shows the window over its owner with the given font and colours.
    void show_over_owner(const QFont& font, const QColor& background, const QColor& text);
    QPlainTextEdit* memo() const { return Memo1; }
    QStatusBar* status_bar() const { return StatusBar1; }
    // Shows what arrived since the last display at once.
    void flush();

    void lines_appended(std::string_view lines) override;
    void log_cleared() override;
    void byte_total_changed(const std::string& status_text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Adds the waiting lines to the text area, at most about `most` bytes of them; the rest
    // follows with the timer.
    void show_pending(std::size_t most);

    download_log& log_;
    QPlainTextEdit* Memo1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // Lines wait here and reach the text area a few times a second, in pieces small enough
    // that a busy run never holds the window's event loop.
    QTimer* flush_timer_ = nullptr;
    std::string pending_;
};

} // namespace orvik
