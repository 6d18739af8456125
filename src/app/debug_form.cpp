#include "app/debug_form.h"

#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::qt_text;

namespace {
constexpr int flush_interval_ms = 100;
// The most text one timed display adds: laying it out takes about a millisecond for 2 KB,
// and the window's event loop must never be held long. In a busy run the text area falls
// behind and catches up once the run calms down.
constexpr std::size_t flush_piece_bytes = 32 * 1024;
} // namespace

TDebugForm::TDebugForm(download_log& log, QWidget* owner) : QWidget(owner, Qt::Tool), log_(log) {
    setObjectName("DebugForm");
    setWindowTitle(qt_text("debug", "Протокол загрузки"));
    resize(910, 529);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Undo would keep a second copy of a log that has no size limit.
    Memo1->setUndoRedoEnabled(false);
    // An empty window would look broken: it says what will fill it.
    Memo1->setPlaceholderText(qt_text("debug",
                                      "Протокол пуст: запросы и ответы серверов появятся здесь при "
                                      "следующем обновлении каналов."));
    Memo1->installEventFilter(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1);
    layout->addWidget(StatusBar1);

    flush_timer_ = new QTimer(this);
    flush_timer_->setSingleShot(true);
    flush_timer_->setInterval(flush_interval_ms);
    connect(flush_timer_, &QTimer::timeout, this, [this] { show_pending(flush_piece_bytes); });

    if (!log_.text().empty())
        lines_appended(log_.text());
    StatusBar1->showMessage(platform::qt::to_qt(log_.status_text()));
    log_.set_observer(this);
}

TDebugForm::~TDebugForm() {
    log_.set_observer(nullptr);
}

void TDebugForm::show_over_owner(const QFont& font, const QColor& background, const QColor& text) {
    Memo1->setFont(font);
    QPalette colors = Memo1->palette();
    colors.setColor(QPalette::Base, background);
    colors.setColor(QPalette::Text, text);
    Memo1->setPalette(colors);
    // Centred only when hidden, so a visible window stays where the user put it.
    if (auto* owner = parentWidget(); owner && !isVisible())
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    flush();
    show();
    raise();
    activateWindow();
}

void TDebugForm::lines_appended(std::string_view lines) {
    pending_.append(lines);
    // A running timer is left alone: restarting it at each call would put the flush off for as
    // long as lines kept coming.
    if (!flush_timer_->isActive())
        flush_timer_->start();
}

void TDebugForm::flush() {
    show_pending(std::string::npos);
}

void TDebugForm::show_pending(std::size_t most) {
    flush_timer_->stop();
    if (pending_.empty())
        return;
    // Whole lines: the piece ends at a line end at or past `most` bytes.
    std::size_t end = pending_.size();
    if (most < pending_.size()) {
        const auto line_end = pending_.find('\n', most);
        end = line_end == std::string::npos ? pending_.size() : line_end + 1;
    }
    std::string_view piece(pending_.data(), end);
    if (!piece.empty() && piece.back() == '\n')
        piece.remove_suffix(1);
    auto* bar = Memo1->verticalScrollBar();
    const bool at_end = bar->value() == bar->maximum();
    // One block append per piece: its cost follows the new text, not the log's length.
    Memo1->appendPlainText(platform::qt::to_qt(std::string(piece)));
    if (end == pending_.size())
        std::string().swap(pending_);
    else
        pending_.erase(0, end);
    if (at_end)
        bar->setValue(bar->maximum());
    if (!pending_.empty())
        flush_timer_->start();
}

void TDebugForm::log_cleared() {
    // Without this, lines from before the clearing would reappear at the next flush.
    pending_.clear();
    Memo1->clear();
}

void TDebugForm::byte_total_changed(const std::string& status_text) {
    StatusBar1->showMessage(platform::qt::to_qt(status_text));
}

bool TDebugForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            log_.clear();
            return true;
        }
        // Escape in the text area closes the window too: it has nothing else to do there.
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Handles Escape when the focus is outside the text area. The form is only hidden, so it goes on
// collecting lines.
void TDebugForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        hide();
    else
        QWidget::keyPressEvent(event);
}

} // namespace orvik
