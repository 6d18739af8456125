#pragma once
// The extract dialog: the feed links found in a page, one row each; "Ok" only once a row
// is chosen, a double click chooses at once.

#include "manage/feed_discovery.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace orvik {

class TExtractFeedForm : public QDialog, public link_chooser {
    Q_OBJECT
public:
    explicit TExtractFeedForm(QWidget* parent = nullptr);

    std::optional<size_t> choose(const std::vector<feed_link>& links) override;
    // Fills the rows and disables "Ok"; choose() does this before the modal loop.
    void show_links(const std::vector<feed_link>& links);
    std::optional<size_t> chosen_row() const;

    QTreeWidget* ListView1 = nullptr;
    QPushButton* OkButton = nullptr;
};

} // namespace orvik
