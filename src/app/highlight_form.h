#pragma once
// The highlight dialog: a track bar of days (0 to 31); each move marks the feeds updated
// within that many days, and 0 takes the marks away. Not modal; it keeps its position
// between showings.

#include <QDialog>
#include <functional>

class QLabel;
class QSlider;

namespace orvik {

class THighlightForm : public QDialog {
    Q_OBJECT
public:
    // `changed` gets each new position of the track bar.
    explicit THighlightForm(std::function<void(int days)> changed, QWidget* parent = nullptr);

    // Shows the dialog centred on its owner.
    void show_centred();

    void TrackBar1Change(int position);

    QLabel* Label2 = nullptr;
    QSlider* TrackBar1 = nullptr;

private:
    std::function<void(int)> changed_;
};

} // namespace orvik
