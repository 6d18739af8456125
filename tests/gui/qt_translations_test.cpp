// Qt's own texts come in Russian once its translations are installed, as the program does
// at start.

#include "app/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, MessageBoxButtonsAndFileDialogsSpeakRussian) {
    QTranslator* translator = orvik::install_qt_translations(*QApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's translations are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'),
              QString::fromUtf8("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), QString::fromUtf8("Да"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove('&'), QString::fromUtf8("Нет"));
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    const auto* box = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Open)->text().remove('&'),
              QString::fromUtf8("Открыть"));
    // The other GUI tests read Qt's texts as they are without it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// English is Qt's own: nothing to load. Another language gets Qt's texts in it.
TEST(QtTranslations, FollowTheProgramsLanguage) {
    EXPECT_EQ(orvik::install_qt_translations(*QApplication::instance(), "en"), nullptr);
    QTranslator* german = orvik::install_qt_translations(*QApplication::instance(), "de");
    ASSERT_NE(german, nullptr) << "Qt's translations are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), "Abbrechen");
    QCoreApplication::removeTranslator(german);
    delete german;
}

} // namespace
