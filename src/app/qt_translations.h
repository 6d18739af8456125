#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in the program's language.

#include <QCoreApplication>
#include <string>

class QTranslator;

namespace orvik {

// Installs Qt's translations of `language` ("ru" unless told) into `application`, which owns
// them; null for English, Qt's own, or when they are not installed on this machine (Qt's
// English texts stay then).
QTranslator* install_qt_translations(QCoreApplication& application,
                                     const std::string& language = "ru");

} // namespace orvik
