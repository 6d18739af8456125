/*
 * Loads settings from a path where the test has written no document, sets the two list row colours
 * and expects the save to give the stored reference file byte for byte. The fixture can also write
 * given content to that same path before loading.
 */
#include "app/settings.h"

#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test_support::read_bytes;
using test_support::temp_dir;
using test_support::write_bytes;

class settings_file : public ::testing::Test {
protected:
    temp_dir dir;
    // Built from a path inside `dir`, so it has to stay declared below it.
    std::shared_ptr<orvik::secret_store> secrets =
        std::make_shared<orvik::secret_store>(dir.file("keys/secret.key"));
    std::string path = dir.file("settings.xml");

    std::unique_ptr<orvik::settings> load(const std::string& content) {
        write_bytes(path, content);
        return load_existing();
    }
    std::unique_ptr<orvik::settings> load_existing() {
        auto s = std::make_unique<orvik::settings>(secrets);
        s->load(path);
        return s;
    }
};

TEST_F(settings_file, defaults_saved_with_the_start_colours_give_the_reference_file) {
    orvik::settings s(secrets);
    EXPECT_TRUE(s.load(path));
    s.windows_news_list_color_light = orvik::system_window_color;
    s.windows_news_list_color_dark = orvik::default_dark_row_color;
    EXPECT_TRUE(s.save(false));
    EXPECT_FALSE(s.modified());
    EXPECT_EQ(read_bytes(path), read_bytes(test_support::data_file("settings-defaults.xml")));
}

} // namespace
