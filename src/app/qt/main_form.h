#pragma once
// The main window. Its handlers only forward to the program's plain C++ code.

#include <QMainWindow>
#include <memory>

class QLabel;
class QSplitter;
class QTabWidget;
class QTreeView;
class QWidget;

namespace orvik {
struct program_objects;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The start-up steps of the program: directories, settings, the views. `arguments`
    // are the command line's arguments after the program name.
    TMainForm(orvik::program_objects& program, QStringList arguments, QWidget* parent = nullptr);
    // Saves what changed (FormDestroy).
    ~TMainForm() override;

    // Closes as a close with Alt held does: never only minimises. For SIGTERM and SIGINT.
    void close_with_alt_held();
    // Whether the program starts without showing the main window.
    bool starts_minimized() const;

    // The shutdown preparation; leaves the window open.
    void ExitAppAction();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_window();
    void FormShow();
    void FormDestroy();
    void ApplyViewSettings();

    orvik::program_objects& program_;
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
