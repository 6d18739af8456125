#include "app/qt/main_form.h"

#include "app/program.h"
#include "app/settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

TMainForm::TMainForm(orvik::program_objects& program, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), program_(program), arguments_(std::move(arguments)) {
    setWindowTitle("Orvik RSS Aggregator");
    build_window();
    orvik::set_program_dirs(program_, orvik::find_program_dir());
    orvik::load_settings(program_);
    orvik::apply_path_settings(program_);
    orvik::create_working_dirs(program_);
    orvik::read_page_style(program_);
    const auto& options = *program_.app_settings.get();
    ListView1->setVisible(options.windows_news_list_enabled);
    Splitter2->handle(1)->setVisible(options.windows_news_list_enabled);
    ApplyViewSettings();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::build_window() {
    resize(1100, 720);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new QTreeView(Splitter1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);

    auto* first_page = new QWidget;
    auto* layout = new QVBoxLayout(first_page);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, first_page);
    ListView1 = new QTreeView(Splitter2);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setAlternatingRowColors(true);
    MainView = new QWidget(Splitter2);
    MainView->setObjectName("MainView");
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    layout->addWidget(Splitter2);
    // Sizes are stored back at exit only when the user moved a splitter: a window
    // manager's layout alone must not rewrite the settings.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { list_resized_ = true; });
    PageControl1->addTab(first_page, QString());
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { tree_resized_ = true; });

    for (auto*& panel : StatusPanels) {
        panel = new QLabel(this);
        statusBar()->addWidget(panel);
    }
}

void TMainForm::ApplyViewSettings() {
    orvik::apply_default_list_colors(*program_.app_settings.get());
}

bool TMainForm::starts_minimized() const {
    return program_.app_settings.get()->start_minimization_enabled;
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    const auto& options = *program_.app_settings.get();
    QList<int> heights{options.windows_news_list_height, height()};
    Splitter2->setSizes(heights);
    Splitter1->setSizes({options.windows_channels_tree_width, width()});
    // Status panels 0 and 1 take 45 % and 35 % of the bar.
    const int bar = statusBar()->width();
    StatusPanels[0]->setFixedWidth(static_cast<int>(bar * 0.45));
    StatusPanels[1]->setFixedWidth(static_cast<int>(bar * 0.35));
}

void TMainForm::close_with_alt_held() {
    alt_held_override_ = true;
    close();
    alt_held_override_ = false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const bool alt_held =
        alt_held_override_ || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    if (!alt_held && program_.app_settings.get()->minimization_enabled) {
        event->ignore();
        showMinimized();
        hide();
        return;
    }
    ExitAppAction();
    event->accept();
}

void TMainForm::ExitAppAction() {}

void TMainForm::FormDestroy() {
    auto& options = *program_.app_settings.get();
    if (list_resized_ && ListView1->height() != options.windows_news_list_height)
        options.windows_news_list_height = ListView1->height();
    if (tree_resized_ && TreeView1->width() != options.windows_channels_tree_width)
        options.windows_channels_tree_width = TreeView1->width();
    orvik::save_settings(program_);
}
