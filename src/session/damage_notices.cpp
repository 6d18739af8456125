#include "session/damage_notices.h"

#include "content/ansi.h"
#include "content/texts.h"
#include "items/item_store.h"
#include "net/download_result.h"
#include "session/session.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace orvik {

namespace {

// File names only: the directory is the user's own and its bytes need not be windows-1251.
std::string quoted_name(const std::string& path) {
    return ansi("«") + std::filesystem::path(path).filename().string() + ansi("»");
}

std::string copy_sentence(const read_report& report) {
    if (report.copy.empty())
        return tr_text("session",
                       " Сохранить копию файла не удалось, поэтому программа не будет записывать "
                       "его поверх.");
    return tr_text("session", " Копия файла в прежнем виде сохранена рядом с ним как ") +
           quoted_name(report.copy) + ".";
}

void add_list_notice(std::vector<std::string>& notices, const opml2tree& list,
                     const std::string& what, const std::string& counted) {
    const read_report& report = list.file_report();
    if (report.how == file_reading::too_deep)
        notices.push_back(what + " " + quoted_name(list.file_name()) + " " +
                          opml2tree::too_deep_sentence() + copy_sentence(report));
    if (report.how != file_reading::damaged)
        return;
    notices.push_back(what + " " + quoted_name(list.file_name()) +
                      tr_text("session", " повреждён и прочитан не целиком. ") + counted + ": " +
                      std::to_string(list.feed_count()) + "." + copy_sentence(report));
}

std::string quoted_dir_name(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return quoted_name(path);
}

std::string unwritable_notice(const session::unwritable_dir& dir) {
    std::string where, consequence;
    if (dir.role == "feeds") {
        where = tr_text("session", "В папку документов каналов ");
        consequence = tr_text("session", "Загруженные каналы не будут сохранены.");
    } else if (dir.role == "pages") {
        where = tr_text("session", "В папку страниц каналов ");
        consequence = tr_text("session", "Страницы каналов не будут обновляться.");
    } else {
        where = tr_text("session", "В папку программы ");
        consequence =
            tr_text("session", "Настройки, список каналов и избранное не будут сохранены.");
    }
    return where + quoted_dir_name(dir.path) + tr_text("session", " нельзя записать: ") +
           write_failure_reason(dir.error) + ". " + consequence;
}

} // namespace

std::optional<std::string> read_marks_notice(const session& program) {
    const read_report& marks = program.reading.file_report();
    if (marks.how == file_reading::not_a_file)
        return tr_text("session", "На месте файла отметок о прочтении ") +
               quoted_name(program.reading.path()) +
               tr_text("session", " не обычный файл (папка, канал, устройство, ссылка в никуда или "
                                  "файл больше гигабайта); отметки не прочитаны и не будут "
                                  "записаны, пока его место не освободится.");
    if (marks.how != file_reading::damaged)
        return std::nullopt;
    return tr_text("session", "Файл отметок о прочтении ") + quoted_name(program.reading.path()) +
           tr_text("session", " повреждён и прочитан не целиком; прочитанные отметки "
                              "сохранены, остальные сообщения считаются непрочитанными.") +
           copy_sentence(marks);
}

std::vector<std::string> damage_notices(const session& program) {
    std::vector<std::string> notices;
    const settings& values = *program.core.app_settings.get();
    const read_report& report = values.file_report();
    if (report.how == file_reading::damaged)
        notices.push_back(tr_text("session", "Файл настроек ") + quoted_name(values.path()) +
                          tr_text("session",
                                  " повреждён и прочитан не целиком; недостающие настройки "
                                  "получили значения по умолчанию.") +
                          copy_sentence(report));
    else if (report.how == file_reading::unsupported)
        notices.push_back(tr_text("session", "Файл настроек ") + quoted_name(values.path()) +
                          tr_text("session",
                                  " записан в кодировке UTF-16 с символами, которые программа не "
                                  "читает; действуют настройки по умолчанию.") +
                          copy_sentence(report));
    if (auto marks = read_marks_notice(program))
        notices.push_back(std::move(*marks));
    // A program directory that cannot be written is told below, the store with it.
    const bool program_dir_unwritable =
        std::any_of(program.unwritable_dirs().begin(), program.unwritable_dirs().end(),
                    [](const session::unwritable_dir& dir) { return dir.role == "program"; });
    if (const std::string store = items::opening_notice(program.kept_items->opening(),
                                                        quoted_name(program.kept_items->path()));
        !store.empty() && !(program_dir_unwritable && program.kept_items->opening().health ==
                                                          items::store_health::unwritable))
        notices.push_back(store);
    add_list_notice(notices, program.feed_list, tr_text("session", "Файл списка каналов"),
                    tr_text("session", "Прочитано каналов"));
    add_list_notice(notices, program.link_list, tr_text("session", "Файл сохранённых ссылок"),
                    tr_text("session", "Прочитано ссылок"));
    for (const session::unwritable_dir& dir : program.unwritable_dirs())
        notices.push_back(unwritable_notice(dir));
    return notices;
}

} // namespace orvik
