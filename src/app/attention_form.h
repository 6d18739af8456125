#pragma once
// The feeds that need attention: one row each with its reason and last success, and the
// buttons that delete, ask again or open the properties of the rows chosen.

#include "manage/attention_list.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace orvik {

class TAttentionForm : public QDialog, public attention_view {
    Q_OBJECT
public:
    explicit TAttentionForm(QWidget* parent = nullptr);

    // Lists the rows and runs modally; each button acts on the chosen rows, then the rows
    // are listed again.
    void show(const std::function<std::vector<attention_row>()>& rows,
              const attention_actions& actions) override;
    // Fills the rows from `rows_` again.
    void list_rows();
    std::vector<platform::tree_node*> chosen() const;

    QTreeWidget* ListView1 = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* AskAgainButton = nullptr;
    QPushButton* PropertiesButton = nullptr;

private:
    void enable_buttons();

    std::function<std::vector<attention_row>()> rows_;
    attention_actions actions_;
    std::vector<attention_row> shown_;
};

} // namespace orvik
