#include "manage/feed_discovery.h"

#include "content/addresses.h"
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

feed_discovery::~feed_discovery() {
    *alive_ = false;
    if (lookup_.joinable())
        lookup_.join();
}

void feed_discovery::enable_lookups(platform::main_thread_dispatcher& dispatcher,
                                    std::function<finder_limits()> limits) {
    dispatcher_ = &dispatcher;
    limits_ = std::move(limits);
}

bool feed_discovery::from_address(const std::string& address) {
    if (!dispatcher_ || lookup_running_) {
        if (!dispatcher_)
            commands_.add_feed_from_address(address);
        return false;
    }
    const auto usable = feed_address_of(address);
    if (!usable || usable->empty()) {
        commands_.add_feed_from_address(address); // the dialog says what is wrong with it
        return false;
    }
    return look_up(
        *usable, [this, address = *usable](const found_feeds& result) { found(address, result); });
}

bool feed_discovery::look_up(const std::string& address,
                             std::function<void(const found_feeds&)> done) {
    if (!dispatcher_ || lookup_running_)
        return false;
    if (lookup_.joinable())
        lookup_.join();
    lookup_running_ = true;
    const finder_limits limits = limits_ ? limits_() : finder_limits();
    lookup_ = std::thread(
        [this, address, limits, done = std::move(done), alive = alive_, dispatcher = dispatcher_] {
            found_feeds result = find_feeds(address, limits);
            dispatcher->post([this, alive, done, result = std::move(result)] {
                if (!*alive)
                    return;
                lookup_running_ = false;
                done(result);
            });
            dispatcher->wake();
        });
    return true;
}

void feed_discovery::found(const std::string& address, const found_feeds& result) {
    switch (result.outcome) {
    case found_feeds::kind::feed:
        commands_.new_feed_with(result.links.front().title, address);
        return;
    case found_feeds::kind::links:
    case found_feeds::kind::guessed:
        add_one_of(result.links);
        return;
    case found_feeds::kind::none:
        desktop_.message_box(tr_text("manage", "По адресу ") + address +
                                 tr_text("manage",
                                         " нет ни канала, ни ссылок на каналы, и на обычных местах "
                                         "сайта (/feed, /rss, /rss.xml, /atom.xml, /index.xml, "
                                         "/feed.xml) каналов тоже нет."),
                             tr_text("manage", "Результат поиска"), platform::message_buttons::ok,
                             platform::message_icon::question);
        return;
    case found_feeds::kind::failed:
        desktop_.message_box(tr_text("manage", "Не удалось загрузить ") + address + ": " +
                                 result.message,
                             tr_text("manage", "Результат поиска"), platform::message_buttons::ok,
                             platform::message_icon::warning);
        commands_.add_feed_from_address(address);
        return;
    }
}

platform::tree_node* feed_discovery::from_clipboard_text() {
    std::string text = desktop_.clipboard_text();
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    const std::string trimmed =
        first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    const bool address = trimmed.find_first_of(" \t\r\n<>") == std::string::npos &&
                         (trimmed.starts_with("http://") || trimmed.starts_with("https://") ||
                          trimmed.starts_with("feed:"));
    if (address && dispatcher_) {
        from_address(trimmed);
        return nullptr;
    }
    return add_one_of(find_feed_links_in_page(std::move(text)));
}

} // namespace orvik
