#pragma once
// A GUI test's program directory: a temporary ORVIK_HOME holding the sample feed list.

#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace gui_test {

class sample_list_home : public ::testing::Test {
protected:
    test_support::temp_dir home;
    test_support::scoped_env program_home{"ORVIK_HOME", home.path().c_str()};
    const std::string list = home.file("feeds.opml");

    void SetUp() override {
        std::filesystem::copy_file(std::string(ORVIK_SOURCE_DIR) + "/resources/sample.opml", list);
    }
};

} // namespace gui_test
