#include "options/options_command.h"

#include "browse/feed_viewer.h"
#include "browse/news_list_columns.h"
#include "browse/page_tabs.h"
#include "content/ansi.h"
#include "content/texts.h"
#include "core/program.h"
#include "feeds/feed_list_files.h"
#include "manage/feed_list_commands.h"
#include "net/refresh_control.h"
#include "session/session.h"
#include "view/page_generator.h"
#include "view/template_colors.h"
#include "xml/text.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace orvik {

namespace fs = std::filesystem;

namespace {

bool readable_file(const std::string& path) {
    std::error_code error;
    // The error_code overload keeps a failed lookup from throwing. The type test is needed because
    // a stream may open a directory without complaint; opening the file then tests the right to
    // read it.
    return !path.empty() && fs::is_regular_file(path, error) && std::ifstream(path).good();
}

// Creates the directory when it is missing and tries writing a file into it.
bool writable_dir(const std::string& dir) {
    // `dir` must end in "/", as the probe's name is appended straight to it; working_dir() sees to
    // that. The outcome of create_directories is not used, since is_directory answers for a new
    // directory and an existing one alike.
    std::error_code error;
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir, error))
        return false;
    const std::string probe = dir + ".orvik-write-test-" + std::to_string(::getpid());
    // The temporary stream is closed at the end of this statement, before the probe is removed.
    // The empty text adds no content: what counts is whether the file could be opened.
    const bool written = static_cast<bool>(std::ofstream(probe) << "");
    fs::remove(probe, error);
    return written;
}

// A template is any XML document: a "feed" root holds the whole page, another the item.
bool template_file(const std::string& path) {
    std::string text;
    orvik::xml::node root;
    // The order matters: the text is read before it is moved into the parser, and the root's name
    // is asked for once parsing has succeeded.
    return orvik::xml::read_text_file(path, text) && root.parse(std::move(text)) &&
           !root.name().empty();
}

// Read whole and with the body that holds an OPML file's outlines.
bool feed_list_file(const std::string& path) {
    opml2tree probe;
    return probe.load(path) && probe.has_body();
}

// A directory of the user's own choosing, or the one below the program directory when
// none was chosen; ends in "/".
std::string working_dir(const std::string& program_dir, bool own, const std::string& chosen,
                        const char* standard) {
    // A ticked box with no directory typed also ends up here. `program_dir` must end in "/":
    // "/opt/app/" and "rss/" give "/opt/app/rss/".
    if (!own || chosen.empty())
        return program_dir + standard;
    std::string dir = program_path(program_dir, chosen);
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

// What of the settings shapes the pages.
struct page_look {
    bool templates_enabled;
    std::string templates_file;
    bool template_colors;
    bool styles_enabled;
    std::string styles_file;
    bool operator==(const page_look&) const = default;
};

// apply() compares two of these, taken before and after the settings are stored. The strings are
// copies, so the first keeps the old values. Another setting that shapes the pages needs a member
// in page_look and the same position in this list, which fills the members in order.
page_look page_look_of(const settings& values) {
    return {values.templates_enabled, values.templates_file, values.windows_news_list_htmlcolors,
            values.styles_enabled, values.styles_file};
}

} // namespace

bool options_command::show() {
    option_values fields =
        fill_options(parts_.program->values(), parts_.list_shown ? parts_.list_shown() : true);
    // When run() returns true, problem() has accepted these fields, which apply() relies on.
    if (!parts_.dialog->run(fields, [this](const option_values& typed) { return problem(typed); }))
        return false;
    return apply(fields);
}

// Unticking the box names the default file, so that can change the list too. The names are
// compared as texts in the form the settings store, before program_path() is applied.
std::string options_command::new_feed_list(const option_values& fields) const {
    const std::string chosen =
        fields.own_feed_list ? fields.feed_list_file : default_of(&settings::paths_opml_file);
    return chosen == parts_.program->core.feeds_file_name ? std::string() : chosen;
}

// problem() and apply() both ask here and in pages_dir(), so the directories tested are the ones
// switched to.
std::string options_command::feeds_dir(const option_values& fields) const {
    return working_dir(parts_.program->core.program_dir, fields.own_feeds_dir, fields.feeds_dir,
                       "rss/");
}

std::string options_command::pages_dir(const option_values& fields) const {
    return working_dir(parts_.program->core.program_dir, fields.own_pages_dir, fields.pages_dir,
                       "html/");
}

std::string options_command::problem(const option_values& fields) {
    std::string problem;
    if (!read_option_numbers(fields, problem))
        return problem;
    if (problem = sync_account_problem(fields); !problem.empty())
        return problem;
    const std::string& program_dir = parts_.program->core.program_dir;
    if (fields.templates_enabled) {
        const std::string path = program_path(program_dir, fields.templates_file);
        if (!readable_file(path))
            return tr_text("options", "Файл шаблона отображения не найден или не читается: ") +
                   fields.templates_file;
        if (!template_file(path))
            return tr_text("options", "Файл ") + fields.templates_file +
                   tr_text("options", " не является шаблоном отображения: это не документ XML.");
    }
    if (fields.styles_enabled && !readable_file(program_path(program_dir, fields.styles_file)))
        return tr_text("options", "Файл стилей не найден или не читается: ") + fields.styles_file;
    for (const std::string& dir : {feeds_dir(fields), pages_dir(fields)})
        if (!writable_dir(dir))
            return tr_text("options", "Не удалось создать папку ") + dir +
                   tr_text("options", " или записать в неё.");
    if (fields.own_feed_list && fields.feed_list_file.empty())
        return tr_text("options",
                       "Укажите файл списка каналов OPML или снимите флажок «Путь к файлу каналов "
                       "OPML».");
    const std::string list = new_feed_list(fields);
    if (list.empty())
        return {};
    if (!readable_file(program_path(program_dir, list)))
        return tr_text("options", "Файл списка каналов не найден или не читается: ") + list;
    if (!feed_list_file(program_path(program_dir, list)))
        return tr_text("options", "Файл ") + list +
               tr_text("options", " не является списком каналов OPML.");
    if (!proxy_lock_ptr<thread_pool>(parts_.program->pool.pool_ref())->all_finished())
        return tr_text("options",
                       "Список каналов можно сменить, когда закончится обновление каналов.");
    // Last, once nothing else stands in the way: the current list must not be lost.
    if (!save_if_modified(parts_.program->feed_list))
        return tr_text("options", "Не удалось сохранить список каналов ") +
               parts_.program->feed_list.file_name() +
               tr_text("options", ", поэтому он не заменён.");
    return {};
}

bool options_command::apply(const option_values& fields) {
    std::string ignored;
    const option_numbers numbers = read_option_numbers(fields, ignored).value();
    session& program = *parts_.program;
    const page_look look_before = page_look_of(program.values());
    store_settings(fields, numbers);
    parts_.scale_windows(numbers.scale == 0 ? 100 : numbers.scale);
    parts_.show_proxy_choice(fields.proxy_enabled);
    bool applied = true;
    if (const std::string list = new_feed_list(fields); !list.empty()) {
        if (parts_.feed_commands->replace_feed_list(program_path(program.core.program_dir, list)))
            program.core.feeds_file_name = list;
        else
            applied = false;
    }
    program.change_directories(feeds_dir(fields), pages_dir(fields));
    apply_page_generator();
    parts_.apply_view_settings();
    apply_pool(numbers);
    parts_.apply_schedule();
    apply_news_list(fields);
    applied = copy_page_style() && applied;
    // The stored pages take another template or style at once, not at the next download.
    if (page_look_of(program.values()) != look_before)
        remake_pages();
    parts_.tabs->refresh();
    if (!save_settings(program.core)) {
        report(tr_text("options", "Не удалось сохранить настройки в файл ") +
               program.values().path() + ".");
        applied = false;
    }
    return applied;
}

void options_command::store_settings(const option_values& fields, const option_numbers& numbers) {
    proxy_lock_ptr<settings> values(parts_.program->core.app_settings);
    store_options(fields, numbers, *values);
    // A column the user widened keeps its width for when it comes back.
    std::vector<int> widths;
    // The list still has its old columns here. Their widths are stored before store_columns()
    // changes the visible ones, and the list itself follows later, in apply_news_list().
    for (size_t i = 0; i < parts_.list->column_count(); ++i)
        widths.push_back(parts_.list->column(i).width);
    store_column_widths(*values, widths);
    store_columns(fields, *values);
}

// A fresh generator, so that a style or template switched off goes at once and a style
// switched on is not added twice.
void options_command::apply_page_generator() {
    session& program = *parts_.program;
    const rss2html former = std::exchange(program.page_generator, rss2html());
    proxy_lock_ptr<settings> values(program.core.app_settings);
    configure_page_generator(program.page_generator, *values, program.core.program_dir);
    if (!values->templates_enabled || !apply_template_colors(program.page_generator, *values))
        drop_template_colors(former, *values);
}

void options_command::remake_pages() {
    session& program = *parts_.program;
    regenerate_feed_pages(*parts_.tree, program.paths(), program.page_generator, false,
                          [this](const std::string&) {
                              if (parts_.process_messages)
                                  parts_.process_messages();
                          });
    parts_.viewer->show_remade_page();
}

// A run keeps the workers it began with; the pool takes the new count when the next starts.
void options_command::apply_pool(const option_numbers& numbers) {
    proxy_lock_ptr<thread_pool> pool(parts_.program->pool.pool_ref());
    pool->set_worker_count(numbers.threads);
    pool->time = numbers.time;
}

void options_command::apply_news_list(const option_values& fields) {
    session& program = *parts_.program;
    // The columns are set before the rows are filled for the selected node; with nothing selected,
    // no rows are filled.
    set_news_list_columns(*parts_.list, program.news_list_filler, program.values());
    if (platform::tree_node* node = parts_.tree->selected())
        parts_.viewer->fill_news_list(*node);
    // toggle_list() flips the state, so it is called just when the wanted state differs from the
    // current one. It must be set whenever list_shown is.
    if (parts_.list_shown && fields.list_shown != parts_.list_shown())
        parts_.toggle_list();
}

// The pages link "style.css" beside them: the chosen style sheet is copied there, and its
// text kept for the pages the program makes itself.
bool options_command::copy_page_style() {
    program_objects& core = parts_.program->core;
    const settings& values = parts_.program->values();
    const std::string target = parts_.program->paths().pages_dir() + "style.css";
    const std::string source = program_path(core.program_dir, values.styles_file);
    core.page_style.clear();
    std::error_code error;
    if (values.styles_enabled && fs::equivalent(source, target, error)) {
        append_page_style(core.page_style, target);
        return true;
    }
    fs::remove(target, error);
    if (!values.styles_enabled)
        return true;
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error)) {
        report(tr_text("options", "Не удалось скопировать файл стилей ") + values.styles_file +
               tr_text("options", " в ") + target + ".");
        return false;
    }
    append_page_style(core.page_style, target);
    return true;
}

void options_command::report(const std::string& text) {
    parts_.desktop->message_box(text, tr_text("options", "Ошибка"), platform::message_buttons::ok,
                                platform::message_icon::error);
}

} // namespace orvik
