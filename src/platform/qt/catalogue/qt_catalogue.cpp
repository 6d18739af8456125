#include "platform/qt/catalogue/qt_catalogue.h"

#include "content/texts.h"
#include "core/program.h"
#include "xml/node.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTranslator>
#include <cstdlib>
#include <set>

namespace orvik {
namespace {

// lupdate keeps the version entry in every catalogue; its translation is the version the
// catalogue was made for.
constexpr auto version_entry = text_id("catalogue", "version");

// The catalogue in use and whether Qt's translate() has it too.
struct installed_catalogue {
    std::unique_ptr<QTranslator> translator;
    bool in_application = false;
};

installed_catalogue& installed() {
    static installed_catalogue catalogue;
    return catalogue;
}

} // namespace

catalogue_outcome install_catalogue(const std::string& wanted, const std::vector<std::string>& dirs,
                                    const std::string& version, QCoreApplication* application) {
    if (wanted == russian_language) {
        uninstall_catalogue();
        return {};
    }
    const std::string file_name = "orvik_" + wanted + ".qm";
    std::string path;
    for (const std::string& dir : dirs)
        if (!dir.empty() && QFileInfo(QString::fromStdString(dir + file_name)).isFile()) {
            path = dir + file_name;
            break;
        }
    if (path.empty())
        return {std::string(russian_language),
                "no catalogue " + file_name + " found; Russian texts"};
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString(path)))
        return {std::string(russian_language), path + " cannot be read; Russian texts"};
    const QString made_for = translator->translate(version_entry.context, version_entry.source);
    if (made_for != QString::fromStdString(version))
        return {std::string(russian_language), path + " was made for version \"" +
                                                   made_for.toStdString() + "\", not " + version +
                                                   "; Russian texts"};
    // Shared by the Qt side and the workers' texts for the rest of the run.
    uninstall_catalogue();
    QTranslator* shared = translator.get();
    installed() = {std::move(translator), application != nullptr};
    if (application)
        QCoreApplication::installTranslator(shared);
    set_text_language(wanted);
    install_text_translator([shared](const char* context, const char* source) {
        return shared->translate(context, source).toStdString();
    });
    return {wanted, {}};
}

void uninstall_catalogue() {
    install_text_translator({});
    set_text_language(std::string(russian_language));
    installed_catalogue& current = installed();
    if (current.translator && current.in_application)
        QCoreApplication::removeTranslator(current.translator.get());
    current = {};
}

std::string program_language(const std::string& program_dir) {
    // Only read: the settings object would write a file of defaults where there was none.
    std::string choice;
    orvik::xml::node stored;
    if (stored.load(program_dir + "settings.xml"))
        if (const auto windows = stored.find("windows"); windows != stored.end())
            if (const auto found = windows->find_attribute("language");
                found != windows->attributes_end())
                choice = found->value;
    const std::vector<std::string> dirs = catalogue_dirs();
    return chosen_language(
        choice, [](const char* name) -> const char* { return std::getenv(name); },
        [&dirs](std::string_view code) { return has_catalogue(dirs, code); });
}

bool has_catalogue(const std::vector<std::string>& dirs, std::string_view code) {
    for (const std::string& dir : dirs)
        if (!dir.empty() &&
            QFileInfo(QString::fromStdString(dir + "orvik_" + std::string(code) + ".qm")).isFile())
            return true;
    return false;
}

std::vector<std::string> catalogue_languages(const std::vector<std::string>& dirs) {
    std::set<std::string> codes;
    for (const std::string& dir : dirs) {
        const QStringList files =
            QDir(QString::fromStdString(dir)).entryList({"orvik_*.qm"}, QDir::Files);
        for (const QString& file : files)
            codes.insert(file.mid(6, file.size() - 9).toStdString());
    }
    return {codes.begin(), codes.end()};
}

std::vector<std::string> catalogue_dirs() {
    const std::string own = executable_dir();
    std::vector<std::string> dirs;
    if (!own.empty())
        dirs.push_back(own + "translations/");
    if (const std::string installed = installed_data_dir(own); !installed.empty())
        dirs.push_back(installed + "translations/");
    return dirs;
}

} // namespace orvik
