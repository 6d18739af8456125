// The GUI tests run inside one QApplication on the offscreen platform.

#include "local_hosts_only.h"
#include "platform/qt/qt_web_view.h"

#include <QApplication>
#include <gtest/gtest.h>

// The web engine's own code frees some objects with a mismatched size, which the
// address sanitizer would stop on; our code is checked for that in the other tests.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    // No display here: the offscreen platform unless another was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::qt::prepare_headless_web_engine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    gui_test::require_local_hosts();
    return RUN_ALL_TESTS();
}
