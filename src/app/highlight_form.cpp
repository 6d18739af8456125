#include "app/highlight_form.h"

#include "platform/qt/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace orvik {

using platform::qt::qt_text;

THighlightForm::THighlightForm(std::function<void(int days)> changed, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      changed_(std::move(changed)) {
    setObjectName("HighlightForm");
    setWindowTitle(qt_text("highlight", "Подсветка каналов"));
    setModal(false);
    Label2 = new QLabel("0");
    TrackBar1 = new QSlider(Qt::Horizontal);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 31);
    TrackBar1->setPageStep(7);
    TrackBar1->setTickPosition(QSlider::TicksBothSides);
    TrackBar1->setTickInterval(1);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    TrackBar1->setMinimumWidth(260);
    connect(TrackBar1, &QSlider::valueChanged, this, &THighlightForm::TrackBar1Change);

    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(qt_text("highlight", "Количество дней:")));
    days->addWidget(Label2);
    days->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(days);
    layout->addWidget(TrackBar1);
}

void THighlightForm::show_centred() {
    if (QWidget* owner = parentWidget()) {
        // The size must be settled before centring. For a 300 by 100 dialog, rect().center() is
        // (149, 49), so an owner centred at (500, 400) puts the corner at (351, 351). Without an
        // owner the position is not set here.
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void THighlightForm::TrackBar1Change(int position) {
    Label2->setText(QString::number(position));
    // Calling an empty std::function would throw, so a dialog made without a callback just updates
    // its label.
    if (changed_)
        changed_(position);
}

} // namespace orvik
