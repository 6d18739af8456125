#include "app/find_bar.h"

#include "platform/qt/qt_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace orvik {

using platform::qt::qt_text;

find_bar::find_bar(std::function<QWebEngineView*()> current_view, QWidget* parent)
    : QWidget(parent), current_view_(std::move(current_view)) {
    setObjectName("FindBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(qt_text("find_bar", "Найти на странице:"), this));
    field_ = new QLineEdit(this);
    field_->setObjectName("FindField");
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    layout->addWidget(field_, 1);
    previous_ = new QToolButton(this);
    previous_->setObjectName("FindPrevious");
    previous_->setText(qt_text("find_bar", "Назад"));
    previous_->setToolTip(qt_text("find_bar", "Предыдущее совпадение (Shift+Enter)"));
    next_ = new QToolButton(this);
    next_->setObjectName("FindNext");
    next_->setText(qt_text("find_bar", "Далее"));
    next_->setToolTip(qt_text("find_bar", "Следующее совпадение (Enter)"));
    result_ = new QLabel(this);
    result_->setObjectName("FindResult");
    close_ = new QToolButton(this);
    close_->setObjectName("FindClose");
    close_->setText(QString::fromUtf8("×"));
    close_->setToolTip(qt_text("find_bar", "Закрыть (Escape)"));
    close_->setAutoRaise(true);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(result_);
    layout->addWidget(close_);
    connect(previous_, &QToolButton::clicked, this, [this] { find_previous(); });
    connect(next_, &QToolButton::clicked, this, [this] { find_next(); });
    connect(close_, &QToolButton::clicked, this, [this] { close_bar(); });
    // As the text is typed the first match from the top shows.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        leave_searched_view();
        find(false);
    });
    hide();
}

void find_bar::open() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (current_view_() != searched_ || searched_.isNull()) {
        leave_searched_view();
        if (!field_->text().isEmpty())
            find(false);
    }
}

void find_bar::close_bar() {
    leave_searched_view();
    result_->clear();
    hide();
    if (QWebEngineView* view = current_view_())
        view->setFocus(Qt::OtherFocusReason);
}

void find_bar::leave_searched_view() {
    if (searched_)
        searched_->page()->findText(QString());
    searched_ = nullptr;
}

void find_bar::find(bool backward) {
    QWebEngineView* view = current_view_();
    if (!view) {
        result_->clear();
        return;
    }
    if (view != searched_)
        leave_searched_view();
    searched_ = view;
    const QString wanted = field_->text();
    if (wanted.isEmpty()) {
        view->page()->findText(QString());
        result_->clear();
        return;
    }
    const QWebEnginePage::FindFlags flags =
        backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    QPointer<QLabel> shown = result_;
    view->page()->findText(wanted, flags, [shown](const QWebEngineFindTextResult& found) {
        if (!shown)
            return;
        if (found.numberOfMatches() == 0)
            shown->setText(qt_text("find_bar", "Не найдено"));
        else
            shown->setText(qt_text("find_bar", "%1 из %2")
                               .arg(found.activeMatch())
                               .arg(found.numberOfMatches()));
    });
}

bool find_bar::eventFilter(QObject* watched, QEvent* event) {
    // The window's own Escape and Enter give way while the field has the keyboard.
    if (watched == field_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close_bar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvik
