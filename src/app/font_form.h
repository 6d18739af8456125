#pragma once
// The font dialog of the feed tree and the news list ("Шрифт"): the font with its colour,
// as the list and the tree show them. The colour is a program colour word as the settings
// keep it (0: the window's own text colour).

#include "workspace/workspace_window.h"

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

// Asks for a panel's font and colour, starting from `current` and the stored `color`.
// Nothing when cancelled.
std::optional<chosen_font> choose_panel_font(QWidget* parent, const QFont& current,
                                             std::int32_t color);

} // namespace orvik
