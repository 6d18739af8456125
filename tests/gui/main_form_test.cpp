// The main window's start-up and close, in process, against a scratch program directory.

#include "app/program.h"
#include "app/qt/main_form.h"
#include "test_support.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVIK_HOME", home.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ORVIK_HOME"); }

    void write_settings(const std::string& text) {
        test_support::write_bytes(home.file("settings.xml"), text);
    }

    test_support::temp_dir home;
};

TEST_F(MainFormTest, StartsWithTheTitleAndCreatesTheWorkingDirectories) {
    orvik::program_objects program;
    {
        TMainForm form(program, {});
        EXPECT_EQ(form.windowTitle(), "Orvik RSS Aggregator");
        for (const char* dir : {"rss", "html", "css", "templates"})
            EXPECT_TRUE(fs::is_directory(home.path() / dir)) << dir;
        EXPECT_EQ(program.program_dir, home.path().string() + "/");
    }
    EXPECT_EQ(test_support::read_bytes(home.file("settings.xml")),
              test_support::read_bytes(test_support::data_file("settings-defaults.xml")));
}

TEST_F(MainFormTest, CloseWithMinimizationOnlyHidesUnlessAltIsHeld) {
    write_settings("<settings><minimization enabled=\"true\" /></settings>");
    orvik::program_objects program;
    TMainForm form(program, {});
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
    form.show();
    form.close_with_alt_held();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, StartMinimizationKeepsTheWindowHidden) {
    write_settings("<settings><start_minimization enabled=\"true\" /></settings>");
    orvik::program_objects program;
    TMainForm form(program, {});
    EXPECT_TRUE(form.starts_minimized());
}

TEST_F(MainFormTest, UnknownSettingsSurviveARun) {
    write_settings("<settings><plugin name=\"x\" level=\"3\"><inner>t</inner></plugin>"
                   "<download threads=\"5\" extra=\"kept\" /></settings>");
    {
        orvik::program_objects program;
        TMainForm form(program, {});
        EXPECT_EQ(program.app_settings.get()->download_threads, 5);
    }
    const std::string saved = test_support::read_bytes(home.file("settings.xml"));
    EXPECT_NE(saved.find("<plugin name=\"x\" level=\"3\">\r\n        <inner>t</inner>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<download threads=\"5\" extra=\"kept\""), std::string::npos) << saved;
}

} // namespace
