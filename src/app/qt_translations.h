#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in Russian, like the rest
// of the program.

#include <QCoreApplication>

class QTranslator;

namespace orvik {

// Installs Qt's Russian translations into `application`, which owns them; null when they
// are not installed on this machine (Qt's English texts stay then).
QTranslator* install_qt_translations(QCoreApplication& application);

} // namespace orvik
