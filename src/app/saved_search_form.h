#pragma once
// The saved search dialog: the name the tree shows and the query its node lists the items
// of. One dialog lives for the whole run.

#include "workspace/workspace_window.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orvik {

class TSavedSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TSavedSearchForm(QWidget* parent = nullptr);

    // Shows the dialog modally with `fields`; what it holds when "OK" was pressed. OK stays
    // off while the name is blank.
    std::optional<saved_search_fields> ask(const saved_search_fields& fields);

    QLineEdit* NameEdit = nullptr;
    QLineEdit* QueryEdit = nullptr;
    QPushButton* OkButton = nullptr;
};

} // namespace orvik
