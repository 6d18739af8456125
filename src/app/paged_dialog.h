#pragma once
// The layout the program's paged dialogs share: the pages over "Ok" (the default button)
// and "Отмена".

#include <QDialog>
#include <functional>

class QTabWidget;

namespace orvik {

// Lays `pages` and the two buttons out in `dialog`; "Отмена" rejects it and "Ok" runs `ok`.
void lay_out_paged_dialog(QDialog& dialog, QTabWidget* pages, std::function<void()> ok);

} // namespace orvik
