// Adding, moving and deleting one feed in a list of 10,000 shown in a real tree view, each
// with the view's redraw. The insertion includes its save of the whole list.

#include "content/ansi.h"
#include "feeds/feed_list_files.h"
#include "feeds/feed_node.h"
#include "manage/feed_list_commands.h"
#include "manage/list_autosave.h"
#include "manage/move_node.h"
#include "platform/qt/feed_tree_model.h"

#include <QApplication>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

struct confirming_dialog final : orvik::feed_dialog {
    bool run(orvik::feed_form& fields) override {
        fields.title = "Added";
        fields.address = "http://added.example/" + std::to_string(++count);
        return true;
    }
    int count = 0;
};

// Answers every request at once and shows nothing, so no benchmark can stop to wait for a person.
// Message boxes return ok, and the file and folder dialogs return no path.
struct silent_desktop final : platform::desktop {
    platform::message_result message_box(const std::string&, const std::string&,
                                         platform::message_buttons,
                                         platform::message_icon) override {
        return platform::message_result::ok;
    }
    std::optional<std::string> open_file_dialog(const std::string&,
                                                const std::vector<platform::file_filter>&,
                                                const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file_dialog(const std::string&,
                                                const std::vector<platform::file_filter>&,
                                                const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> folder_dialog(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string clipboard_text() override { return {}; }
    void set_clipboard_text(const std::string&) override {}
    bool shell_open(const std::string&) override { return true; }
    void set_busy(bool) override {}
};

// 100 open folders of 100 feeds each.
std::string big_list() {
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<opml version=\"1.0\">"
                       "<head/><body>\n";
    for (int folder = 0; folder < 100; ++folder) {
        text += "<outline title=\"Folder " + std::to_string(folder) + "\" expanded=\"true\">\n";
        for (int feed = 0; feed < 100; ++feed) {
            // Folder and feed number together make the name and address unique: feed 14 of folder
            // 3 is 3-14.
            const std::string name = std::to_string(folder) + "-" + std::to_string(feed);
            text += "<outline title=\"Feed " + name + "\" xmlUrl=\"http://feeds.example/" + name +
                    "\" state=\"active\" count=\"12\" type=\"rss\"/>\n";
        }
        text += "</outline>\n";
    }
    return text + "</body></opml>\n";
}

// A complete list on screen: file, tree, list, model and view, with the parts the commands work
// on. The model is built on the tree and so is declared after it; the view comes after the model
// and is destroyed before it. parts points at members of this object, so the object must stay
// where it is and outlive any commands made from it.
struct shown_list {
    shown_list() {
        // The temporary stream closes at the end of this statement, so the whole file is written
        // before open_feed_list reads it.
        std::ofstream(path, std::ios::binary) << big_list();
        orvik::open_feed_list(list, tree, path);
        view.setModel(&model);
        view.resize(400, 800);
        view.show();
        // Lets the events queued by showing the window run now, rather than in the first timed
        // redraw.
        QApplication::processEvents();
        parts.tree = &tree;
        parts.feed_list = &list;
        parts.desktop = &desktop;
        parts.dialog = &dialog;
    }
    ~shown_list() { std::filesystem::remove(path); }
    // Pending events go first, so the view has caught up with the tree. repaint then paints at
    // once, where update would only schedule it and the painting could fall outside the measured
    // pass.
    void redraw() {
        QApplication::processEvents();
        view.viewport()->repaint();
    }

    std::string path = (std::filesystem::temp_directory_path() / "bench-manage.opml").string();
    platform::tree_view tree;
    orvik::opml2tree list;
    platform::qt::feed_tree_model model{tree};
    QTreeView view;
    confirming_dialog dialog;
    silent_desktop desktop;
    orvik::feed_list_parts parts;
};

void add_feed(benchmark::State& state) {
    shown_list shown;
    orvik::feed_list_commands commands(shown.parts);
    // The selection starts in the middle of the list, on a feed of an open folder.
    shown.tree.select(shown.tree.top(50)->child(50));
    for (auto _ : state) {
        commands.new_feed();
        shown.redraw();
    }
}
BENCHMARK(add_feed)->Unit(benchmark::kMillisecond);

void move_feed(benchmark::State& state) {
    shown_list shown;
    // The node is looked up once and the pointer used for every move, which relies on a move
    // keeping the node object itself.
    platform::tree_node* feed = shown.tree.top(10)->child(10);
    size_t target = 0;
    for (auto _ : state) {
        shown.tree.select(feed);
        // The target goes round the 100 folders. The feed starts in folder 10 and goes to 0, 1, 2
        // and so on, so no drop is aimed at the folder that the drop before it named.
        orvik::drop_selection_on(shown.tree, shown.tree.top(target++ % 100), shown.list);
        shown.redraw();
    }
}
BENCHMARK(move_feed)->Unit(benchmark::kMillisecond);

void delete_feed(benchmark::State& state) {
    shown_list shown;
    orvik::feed_list_commands commands(shown.parts);
    size_t folder = 0;
    for (auto _ : state) {
        // Taking the folders in turn shrinks them evenly, so the list gets shorter as the run goes
        // on: 100 folders of 100 feeds allow 10,000 deletions. A folder without children is passed
        // over, as it has no last child to select.
        platform::tree_node* parent = shown.tree.top(folder++ % 100);
        if (!parent->has_children())
            continue;
        shown.tree.select(parent->last_child());
        commands.delete_selected();
        shown.redraw();
    }
}
BENCHMARK(delete_feed)->Unit(benchmark::kMillisecond);

// What the autosave holds the event loop for after a refresh changed every feed's count: the
// write itself goes to the background.
void autosave_hold(benchmark::State& state) {
    shown_list shown;
    orvik::list_autosave saver(shown.list);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // Each round writes a new number into every feed, so the list differs from the one saved
        // the round before. Folders have no xmlUrl and are skipped, as are nodes without a record.
        shown.tree.for_each([&](platform::tree_node& node) {
            if (orvik::feed_t* record = orvik::record_of(node); record && record->xmlUrl.is_set())
                record->count = std::to_string(round);
        });
        state.ResumeTiming();
        // The only call timed. save_now follows with the clock stopped, so its cost stays out of
        // the figure.
        saver.save_soon();
        state.PauseTiming();
        saver.save_now();
        state.ResumeTiming();
    }
}
BENCHMARK(autosave_hold)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN because the views need a QApplication that exists before
// the first widget and lasts until the last benchmark ends. The platform has to be chosen before
// that object is built, and a value already set in the environment is kept. QApplication takes its
// own options out of argv first, then the benchmark library reads the rest.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
