#include "manage/feed_discovery.h"

#include "content/ansi.h"
#include "content/texts.h"
#include "xml/text.h"

#include <filesystem>

namespace orvik {

platform::tree_node* feed_discovery::from_file() {
    const auto path =
        desktop_.open_file_dialog(tr_text("manage", "Извлечь ссылки из HTML файла"),
                                  {{"*.html;*.htm", "*.html *.htm"}, {"*.*", "*"}}, "");
    if (!path)
        return nullptr;
    std::string page;
    std::error_code error;
    if (std::filesystem::is_directory(*path, error) || !orvik::xml::read_file(*path, page)) {
        desktop_.message_box(tr_text("manage", "Не удалось прочитать файл ") + *path + ".",
                             tr_text("manage", "Результат поиска"), platform::message_buttons::ok,
                             platform::message_icon::error);
        return nullptr;
    }
    return add_one_of(find_feed_links_in_page(std::move(page)));
}

platform::tree_node* feed_discovery::from_clipboard() {
    return add_one_of(find_feed_links_in_page(desktop_.clipboard_text()));
}

platform::tree_node* feed_discovery::add_one_of(const std::vector<feed_link>& links) {
    if (links.empty()) {
        desktop_.message_box(tr_text("manage", "Ссылки на каналы RSS не найдены"),
                             tr_text("manage", "Результат поиска"), platform::message_buttons::ok,
                             platform::message_icon::question);
        return nullptr;
    }
    size_t chosen = 0;
    if (links.size() > 1) {
        const auto answer = chooser_.choose(links);
        if (!answer || *answer >= links.size())
            return nullptr;
        chosen = *answer;
    }
    return commands_.new_feed_with(links[chosen].title, links[chosen].address);
}

} // namespace orvik
