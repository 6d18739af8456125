#include "app/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvik {

QTranslator* install_qt_translations(QCoreApplication& application, const std::string& language) {
    if (language == "en")
        return nullptr;
    // "qt" loads qtbase and the other modules' catalogues it names.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QString::fromStdString(language)), "qt", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace orvik
