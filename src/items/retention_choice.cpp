#include "items/retention_choice.h"

#include "content/ansi.h"
#include "items/item_store.h"

#include <charconv>

namespace orvik::items {

namespace {

constexpr int largest_number = 100000;

} // namespace

std::vector<std::string> retention_captions(retention_choice first) {
    const char* const captions[] = {
        "Как в настройках",
        "Прочитанные 90 дней после ухода из канала, непрочитанные до прочтения, не больше 2000",
        "Хранить все",
        "Хранить указанное число дней после ухода из канала",
        "Хранить не больше указанного числа новостей",
    };
    std::vector<std::string> result;
    for (auto i = static_cast<std::size_t>(first); i < std::size(captions); ++i)
        result.push_back(ansi(captions[i]));
    return result;
}

retention_fields fields_of_retention(std::string_view stored) {
    const std::optional<retention> rule = read_retention(stored);
    if (!rule)
        return {};
    switch (rule->kind) {
    case retention::rule::usual:
        return {retention_choice::usual, ""};
    case retention::rule::everything:
        return {retention_choice::everything, ""};
    case retention::rule::days:
        return {retention_choice::days, std::to_string(rule->number)};
    case retention::rule::items:
        return {retention_choice::items, std::to_string(rule->number)};
    }
    return {};
}

std::optional<std::string> retention_of_fields(const retention_fields& fields,
                                               std::string* problem) {
    switch (fields.choice) {
    case retention_choice::as_settings:
        return std::string();
    case retention_choice::usual:
        return retention_text({retention::rule::usual, 0});
    case retention_choice::everything:
        return retention_text({retention::rule::everything, 0});
    case retention_choice::days:
    case retention_choice::items:
        break;
    }
    int number = -1;
    const std::string& text = fields.number;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0 ||
        number > largest_number) {
        if (problem)
            *problem =
                ansi(fields.choice == retention_choice::days ? "Число дней" : "Число новостей") +
                ansi(" хранения должно быть целым числом от 0 до ") +
                std::to_string(largest_number) + ".";
        return std::nullopt;
    }
    return retention_text(
        {fields.choice == retention_choice::days ? retention::rule::days : retention::rule::items,
         number});
}

} // namespace orvik::items
