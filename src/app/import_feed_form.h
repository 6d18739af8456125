#pragma once
// The import dialog: another feed list file in a tree of its own, from which one feed is
// inserted through the feed dialog (or dragged onto the main tree) or all are merged.

#include "manage/feed_import.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeView;

namespace platform::qt {
class feed_tree_model;
class qt_desktop;
} // namespace platform::qt

namespace orvik {

class TImportFeedForm : public QDialog {
    Q_OBJECT
public:
    // `insert_one` runs the new-feed command for the import tree's selection; `insert_all`
    // merges the opened file into the main list.
    TImportFeedForm(platform::desktop& desktop, std::function<void()> insert_one,
                    std::function<void()> insert_all, QWidget* parent = nullptr);
    ~TImportFeedForm() override;

    // The opened file and its tree; they live as long as the dialog.
    feed_import& import() { return import_; }

    void Button3Click(); // "Открыть"
    // Shows the file in the tree, as "Открыть" does after its file dialog.
    bool open_file(const std::string& path) { return import_.open(path, desktop_); }
    // Shows the dialog with its tree in the font and colours of the main tree.
    void show_like(const QTreeView& main_tree);

    QTreeView* TreeView1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QPushButton* Button3 = nullptr; // "Открыть"
    QPushButton* Button1 = nullptr; // "Вставить"
    QPushButton* Button4 = nullptr; // "Все"
    QPushButton* Button2 = nullptr; // "Отмена"

private:
    feed_import import_;
    platform::desktop& desktop_;
    // Declared after the tree it watches, so that it goes first.
    std::unique_ptr<platform::qt::feed_tree_model> model_;
};

} // namespace orvik
