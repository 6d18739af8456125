#pragma once
// The find bar under the tabs: finds a text in the page of the active tab with the web
// engine's own find, forward and back, the matches counted. Enter finds the next match,
// Shift+Enter the one before, Escape closes the bar and takes the highlighting away.

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineView;

namespace orvik {

class find_bar : public QWidget {
    Q_OBJECT
public:
    // `current_view` gives the view of the active tab (null when it has none).
    find_bar(std::function<QWebEngineView*()> current_view, QWidget* parent = nullptr);

    // Shows the bar with its text selected and the keyboard in its field; a text left from
    // before is found again in the page shown now.
    void open();
    void find_next() { find(false); }
    void find_previous() { find(true); }
    // Hides the bar; the page's highlighting goes and the keyboard goes back to the page.
    void close_bar();

    QLineEdit* field() const { return field_; }
    // "2 из 5", "Не найдено" or "" while nothing was looked for.
    QLabel* result() const { return result_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    // The view searched last loses its highlighting when another one is searched.
    void leave_searched_view();

    std::function<QWebEngineView*()> current_view_;
    QPointer<QWebEngineView> searched_;
    QLineEdit* field_ = nullptr;
    QLabel* result_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace orvik
