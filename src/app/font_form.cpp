#include "app/font_form.h"

#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

TFontForm::TFontForm(const QFont& font, std::int32_t color, QWidget* parent) : QDialog(parent) {
    setObjectName("FontForm");
    setWindowTitle(qt_text("font", "Шрифт"));
    // Qt's font dialog has no colour, which the tree and the list keep beside the font.
    FontDialog1 = new QFontDialog(font, this);
    FontDialog1->setObjectName("FontDialog1");
    FontDialog1->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FontDialog1->setWindowFlags(Qt::Widget);
    ColorButton = new QPushButton(qt_text("font", "Цвет..."));
    ColorButton->setObjectName("ColorButton");
    connect(ColorButton, &QPushButton::clicked, this, [this] { choose_color(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Ok");
    buttons->button(QDialogButtonBox::Cancel)->setText(qt_text("font", "Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ColorButton);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontDialog1);
    layout->addLayout(bottom);
    set_color(color);
}

QFont TFontForm::selected_font() const {
    return FontDialog1->currentFont();
}

void TFontForm::set_color(std::int32_t color) {
    color_ = color;
    // The button shows the colour on itself; the window's own text colour when unset.
    const QColor shown =
        color != 0 ? platform::qt::from_window_color(color) : palette().color(QPalette::WindowText);
    QPalette colors = ColorButton->palette();
    colors.setColor(QPalette::ButtonText, shown);
    ColorButton->setPalette(colors);
}

void TFontForm::choose_color() {
    const QColor initial = color_ != 0 ? platform::qt::from_window_color(color_)
                                       : palette().color(QPalette::WindowText);
    const QColor chosen = QColorDialog::getColor(initial, this, qt_text("font", "Цвет"));
    if (chosen.isValid())
        set_color(chosen.red() + chosen.green() * 256 + chosen.blue() * 65536);
}

std::optional<chosen_font> choose_panel_font(QWidget* parent, const QFont& current,
                                             std::int32_t color) {
    TFontForm form(current, color, parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont font = form.selected_font();
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // itself would return -1.
    return chosen_font{platform::qt::from_qt(font.family()), QFontInfo(font).pixelSize(),
                       form.selected_color()};
}

} // namespace orvik
