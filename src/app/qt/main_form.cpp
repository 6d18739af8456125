/*
 * Builds the main window, runs the program's start-up steps and saves lists and settings on the
 * way out. The constructor makes the widgets first, loads the settings, applies them to the
 * widgets and opens the feed lists last. The feed data lives in feed_tree_; tree_model_ presents
 * it to TreeView1, and clicks travel back into the nodes. Stored sizes are applied at the first
 * showing, and the splitter flags decide whether new ones are kept at the end. A close either
 * hides the window or saves the lists, and FormDestroy finishes the work from the destructor.
 */
#include "app/qt/main_form.h"

#include "app/program.h"
#include "app/qt/program_wide.h"
#include "app/settings.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_tree_look.h"
#include "platform/qt/feed_tree_model.h"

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

TMainForm::TMainForm(orvik::program_wide_objects& program, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), program_(program), arguments_(std::move(arguments)) {
    setWindowTitle("Orvik RSS Aggregator");
    build_window();
    auto& core = program_.core;
    orvik::set_program_dirs(core, orvik::find_program_dir());
    orvik::load_settings(core);
    orvik::apply_path_settings(core);
    orvik::create_working_dirs(core);
    orvik::read_page_style(core);
    // Taken after load_settings, so that the visibility below follows the user's settings and not
    // the defaults.
    const auto& options = *core.app_settings.get();
    ListView1->setVisible(options.windows_news_list_enabled);
    Splitter2->handle(1)->setVisible(options.windows_news_list_enabled);
    ApplyViewSettings();
    open_feed_lists();
}

void TMainForm::open_feed_lists() {
    auto& core = program_.core;
    orvik::adopt_sample_list();
    std::vector<std::string> arguments;
    for (const QString& argument : arguments_)
        arguments.push_back(argument.toLocal8Bit().toStdString());
    // The feed list is opened together with feed_tree_, which is why FormDestroy has to detach it
    // before that member dies.
    orvik::open_feed_list_at_start(program_.feed_list, feed_tree_, arguments,
                                   *core.app_settings.get(), core.feeds_file_name);
    orvik::load_link_list(program_.link_list, core.links_file_name);
}

void TMainForm::build_feed_tree_view() {
    // Registers the icons explicitly: resources linked from a static library may otherwise be left
    // out, and ":/icons/" would hold nothing.
    Q_INIT_RESOURCE(tree_icons);
    tree_model_ = new platform::qt::feed_tree_model(feed_tree_, this);
    tree_model_->set_look(orvik::feed_node_look);
    tree_model_->set_icons(platform::qt::load_tree_icons(":/icons/"));
    TreeView1->setModel(tree_model_);
    // Open state lives in the tree; the view follows it and reports the user's clicks.
    connect(tree_model_, &platform::qt::feed_tree_model::expanded_changed, TreeView1,
            [this](const QModelIndex& index, bool expanded) {
                // The view answers with its own expanded or collapsed signal, so the handlers
                // below write the same state back to the node. The round ends there, because a
                // QTreeView ignores a request for the state it already has.
                TreeView1->setExpanded(index, expanded);
            });
    connect(TreeView1, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (auto* node = tree_model_->node_at(index))
            node->set_expanded(true);
    });
    connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (auto* node = tree_model_->node_at(index))
            node->set_expanded(false);
    });
    // Has to follow setModel: the view gets a new selection model with each model, and a
    // connection made earlier would be to the wrong one.
    connect(
        TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { feed_tree_.select(tree_model_->node_at(current)); });
}

TMainForm::~TMainForm() {
    // Comes first, while the widgets can still tell their sizes and the feed list still has its
    // tree.
    FormDestroy();
    // The model watches the tree, which dies with the window's members, before the
    // window's children go.
    TreeView1->setModel(nullptr);
    delete tree_model_;
}

void TMainForm::build_window() {
    resize(1100, 720);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new QTreeView(Splitter1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    // Needs TreeView1 to exist, since it sets the model and connects the view's signals.
    build_feed_tree_view();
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
    // With factors 0 and 1, a change of the window's height goes to the main view and the news
    // list keeps its own.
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

    // Taken by reference to the pointer, so the new labels land in the StatusPanels member that
    // FormShow sizes later.
    for (auto*& panel : StatusPanels) {
        panel = new QLabel(this);
        statusBar()->addWidget(panel);
    }
}

void TMainForm::ApplyViewSettings() {
    orvik::apply_default_list_colors(*program_.core.app_settings.get());
}

bool TMainForm::starts_minimized() const {
    return program_.core.app_settings.get()->start_minimization_enabled;
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event also comes when the window returns after being hidden; a second FormShow would
    // reset the selection and the splitters the user has moved.
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    // Like the Home key in the tree: the first node is selected.
    if (auto* first = feed_tree_.first())
        TreeView1->setCurrentIndex(tree_model_->index_of(first));
    const auto& options = *program_.core.app_settings.get();
    // The second size is the whole window's, so the pair asks for more than there is and the
    // splitter fits it to the room. Setting sizes emits no splitterMoved, so the two resize flags
    // stay false.
    QList<int> heights{options.windows_news_list_height, height()};
    Splitter2->setSizes(heights);
    Splitter1->setSizes({options.windows_channels_tree_width, width()});
    // Status panels 0 and 1 take 45 % and 35 % of the bar.
    const int bar = statusBar()->width();
    // On a bar 1000 pixels wide the panels get 450 and 350, and the third is left without a fixed
    // width. The widths are set once and do not follow later resizing.
    StatusPanels[0]->setFixedWidth(static_cast<int>(bar * 0.45));
    StatusPanels[1]->setFixedWidth(static_cast<int>(bar * 0.35));
}

void TMainForm::close_with_alt_held() {
    // close() runs closeEvent before it returns, so the flag holds for this one close. A signal
    // arrives with no key held, and without the flag the window might only hide.
    alt_held_override_ = true;
    close();
    alt_held_override_ = false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const bool alt_held =
        alt_held_override_ || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    if (!alt_held && program_.core.app_settings.get()->minimization_enabled) {
        // Ignoring the event keeps the window alive; this path returns before anything is saved.
        event->ignore();
        showMinimized();
        hide();
        return;
    }
    // The lists are written while the window still stands; FormDestroy offers the feed list for
    // saving once more.
    orvik::save_if_modified(program_.feed_list);
    orvik::save_if_modified(program_.link_list);
    ExitAppAction();
    event->accept();
}

void TMainForm::ExitAppAction() {}

void TMainForm::FormDestroy() {
    orvik::save_if_modified(program_.feed_list);
    auto& options = *program_.core.app_settings.get();
    // The sizes go into the settings before save_settings below, or they would be lost with the
    // run.
    if (list_resized_ && ListView1->height() != options.windows_news_list_height)
        options.windows_news_list_height = ListView1->height();
    if (tree_resized_ && TreeView1->width() != options.windows_channels_tree_width)
        options.windows_channels_tree_width = TreeView1->width();
    orvik::save_settings(program_.core);
    // The tree goes with the window; the lists outlive it.
    program_.feed_list.attach(nullptr);
    program_.link_list.attach(nullptr);
}
