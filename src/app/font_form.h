#pragma once
// The font dialog of the feed tree and the news list ("Шрифт"): the font with its colour,
// as the list and the tree show them. The colour is a program colour word as the settings
// keep it (0: the window's own text colour).

#include "core/settings.h"

#include <QDialog>
#include <cstdint>
#include <optional>

class QFontDialog;
class QPushButton;

namespace orvik {

class TFontForm : public QDialog {
    Q_OBJECT
public:
    TFontForm(const QFont& font, std::int32_t color, QWidget* parent = nullptr);

    QFont selected_font() const;
    std::int32_t selected_color() const { return color_; }
    void set_color(std::int32_t color);

    QFontDialog* FontDialog1 = nullptr; // the font, without buttons of its own
    QPushButton* ColorButton = nullptr; // "Цвет..."

private:
    void choose_color();

    std::int32_t color_ = 0;
};

// Asks for the tree's (`tree`) or the list's font and colour, starting from `current` and
// the stored colour, and stores the choice in the settings: the name, the height (negative,
// as the settings keep it) and the colour. False when cancelled; nothing changes then.
bool choose_panel_font(QWidget* parent, settings& options, bool tree, const QFont& current);

} // namespace orvik
