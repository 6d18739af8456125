#pragma once
// Loads the program's catalogue of the chosen language (translations/orvik_<code>.qm) and
// makes it the translator of the Qt texts and of the plain layers' texts. Only Qt Core:
// orvik-tool uses it as well as the window.

#include "content/language.h"

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

class QTranslator;

namespace orvik {

struct catalogue_outcome {
    std::string language{russian_language};
    // Why the chosen language's catalogue could not be used (a line for the log); empty
    // when it was, or when Russian, which needs none, was chosen.
    std::string problem;
};

// Looks for the catalogue in `dirs` (each ending in "/"), in order. A catalogue missing,
// unreadable or made for another version than `version` (its texts would not
// match the program's) leaves the program in Russian. With
// `application`, Qt's translate() and tr() use it too; the translator lives until the
// process ends.
catalogue_outcome install_catalogue(const std::string& wanted, const std::vector<std::string>& dirs,
                                    const std::string& version,
                                    QCoreApplication* application = nullptr);

// Takes the installed catalogue away again: Russian from then on (tests switch languages).
void uninstall_catalogue();

// The language of a program keeping its files in `program_dir`: the settings' choice there,
// else the desktop's.
std::string program_language(const std::string& program_dir);

// Whether one of `dirs` holds the catalogue of a language code.
bool has_catalogue(const std::vector<std::string>& dirs, std::string_view code);
// The language codes of the catalogues in `dirs`, sorted, without repeats.
std::vector<std::string> catalogue_languages(const std::vector<std::string>& dirs);

// The program's catalogue directories: translations/ beside the executable (the build tree)
// and in the installation's share/orvik-rss/.
std::vector<std::string> catalogue_dirs();

} // namespace orvik
