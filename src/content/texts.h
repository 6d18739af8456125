#pragma once
// Every text a person reads is named by its catalogue context and its Russian source, the
// program's own words (UTF-8 in the code). The window installs the chosen language's
// translator once at start; without one, or where it has no entry, the Russian source is
// the text. lupdate collects both forms below (see cmake/OrvikTranslations.cmake).

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvik {

// A message: the text is made when it is shown. Arguments stand in the source as %1..%9.
struct text_id {
    constexpr text_id(const char* context_name, const char* source_text)
        : context(context_name), source(source_text) {}
    const char* context;
    const char* source;
};

// Marks a source kept as data (a command's caption) for the catalogue; the window translates
// it where it shows it, as qt_text(context, source).
#define ORVIK_TEXT(context, source) source
// The same for a command's caption whose source also says something else: the command's name
// tells the catalogue which meaning this one is (the window looks it up by that name first).
#define ORVIK_COMMAND_TEXT(context, source, command_name) source

// The translation of a source, UTF-8, or "" where the language has none. Called from any
// thread; it must only read.
using text_translator = std::function<std::string(const char* context, const char* source)>;

// Installs the language's translator (an empty one: Russian). Once, before texts are made
// and threads started.
void install_text_translator(text_translator translator);

// The chosen language's code ("ru" until a catalogue is installed), for what has a folder
// per language (the help).
void set_text_language(std::string code);
const std::string& text_language();

// The text in the chosen language, windows-1251, with %1..%9 replaced by `arguments`
// (windows-1251, put in as they are).
std::string tr_text(const char* context, const char* source);
std::string tr_text(const text_id& id, std::initializer_list<std::string_view> arguments = {});
// The same in UTF-8, for the command line's output.
std::string tr_utf8(const text_id& id, std::initializer_list<std::string_view> arguments = {});
// The Russian text whatever the language: what the program's files keep.
std::string russian_text(const text_id& id, std::initializer_list<std::string_view> arguments = {});

// %1..%9 in `pattern` replaced by `arguments`; a number without its argument stays.
std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> arguments);

} // namespace orvik
