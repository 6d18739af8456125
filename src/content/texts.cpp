#include "content/texts.h"

#include "content/encoding.h"

#include <utility>

namespace orvik {
namespace {

text_translator& installed_translator() {
    static text_translator translator;
    return translator;
}

std::string translated_utf8(const text_id& id) {
    if (const text_translator& translator = installed_translator()) {
        std::string text = translator(id.context, id.source);
        if (!text.empty())
            return text;
    }
    return id.source;
}

std::string& chosen_language_code() {
    static std::string code = "ru";
    return code;
}

} // namespace

void set_text_language(std::string code) {
    chosen_language_code() = std::move(code);
}

const std::string& text_language() {
    return chosen_language_code();
}

void install_text_translator(text_translator translator) {
    installed_translator() = std::move(translator);
}

std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t number = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (number < arguments.size()) {
                out += *(arguments.begin() + number);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string tr_text(const char* context, const char* source) {
    return utf8_to_ansi(translated_utf8(text_id(context, source)));
}

std::string tr_text(const text_id& id, std::initializer_list<std::string_view> arguments) {
    return fill_in(utf8_to_ansi(translated_utf8(id)), arguments);
}

std::string tr_utf8(const text_id& id, std::initializer_list<std::string_view> arguments) {
    return fill_in(translated_utf8(id), arguments);
}

std::string russian_text(const text_id& id, std::initializer_list<std::string_view> arguments) {
    return fill_in(utf8_to_ansi(id.source), arguments);
}

} // namespace orvik
