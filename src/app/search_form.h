#pragma once
// The search dialog: the query with the queries of earlier searches of this run, and the
// three check boxes, which keep their states from one search to the next. One dialog
// lives for the whole run.

#include "workspace/workspace_window.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace orvik {

class TSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchForm(QWidget* parent = nullptr);

    // Shows the dialog modally; `selection_wanted` (more than one node selected, or a
    // folder) sets "Искать только в выделенных каналах" first when a node is selected.
    // The query when "Найти" was pressed, or "Сохранить как папку..." (save_as_folder).
    std::optional<search_query> ask(std::optional<bool> selection_wanted);
    // The query as the dialog holds it now.
    search_query query() const;

    void Button1Click();

    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    // How many matches a result page holds.
    QSpinBox* PageSizeEdit = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // Closes the dialog to keep the query as a saved search.
    QPushButton* SaveButton = nullptr;

private:
    bool save_wanted_ = false;
};

} // namespace orvik
