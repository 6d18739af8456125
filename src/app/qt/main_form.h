#pragma once
// The main window. Its handlers only forward to the program's plain C++ code.

#include "platform/tree_view.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QSplitter;
class QTabWidget;
class QTreeView;
class QWidget;

namespace orvik {
struct program_wide_objects;
}
namespace platform::qt {
class feed_tree_model;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The start-up steps of the program: directories, settings, the views. `arguments`
    // are the command line's arguments after the program name.
    TMainForm(orvik::program_wide_objects& program, QStringList arguments,
              QWidget* parent = nullptr);
    // Saves what changed (FormDestroy).
    ~TMainForm() override;

    // Closes as a close with Alt held does: never only minimises. For SIGTERM and SIGINT.
    void close_with_alt_held();
    // Whether the program starts without showing the main window.
    bool starts_minimized() const;

    // The shutdown preparation; leaves the window open.
    void ExitAppAction();

    // The feed tree's data, shown by TreeView1.
    platform::tree_view& feed_tree() { return feed_tree_; }
    QTreeView* tree_widget() const { return TreeView1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_window();
    void FormShow();
    void FormDestroy();
    void ApplyViewSettings();

    void build_feed_tree_view();
    void open_feed_lists();

    orvik::program_wide_objects& program_;
    platform::tree_view feed_tree_;
    platform::qt::feed_tree_model* tree_model_ = nullptr;
    QStringList arguments_;
    bool alt_held_override_ = false;
    bool shown_once_ = false;
    bool list_resized_ = false;
    bool tree_resized_ = false;

    QSplitter* Splitter1 = nullptr; // tree | pages
    QTreeView* TreeView1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QSplitter* Splitter2 = nullptr; // news list over the main view
    QTreeView* ListView1 = nullptr;
    QWidget* MainView = nullptr;
    QLabel* StatusPanels[3] = {};
};
