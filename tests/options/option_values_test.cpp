/*
 * Checks the rules for what a user types into the options dialog, without opening a dialog. Table
 * rows put text into an option_values, and read_option_numbers or sync_account_problem judges it.
 * The numbers are also loaded from a settings file, so that the dialog and the loader cannot drift
 * apart in their limits. Each row starts from new objects, so no row depends on the one before it.
 */
#include "options/option_values.h"

#include "content/ansi.h"
#include "core/setting_table.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using orvik::option_values;
using orvik::settings;

// A number the dialog accepts must load from the file unchanged, and one it refuses must not.
TEST(option_values, the_dialog_and_the_settings_file_take_the_same_numbers) {
    // The members are plain function pointers, so the lambdas in the rows cannot capture anything.
    struct number_case {
        const char* stored; // inside <settings>
        void (*type)(option_values&);
        bool (*loaded_as_stored)(const settings&);
    };
    // Most rows come in pairs around a limit, such as 32 and 33 threads or ports 65535 and 65536.
    // The dialog takes seconds and the file milliseconds, so 3600 typed goes with 3600000 stored.
    // No row says which numbers are valid, only that both sides must agree.
    const number_case cases[] = {
        {"<download threads=\"0\" />", [](option_values& f) { f.threads = "0"; },
         [](const settings& s) { return s.download_threads == 0; }},
        {"<download threads=\"1\" />", [](option_values& f) { f.threads = "1"; },
         [](const settings& s) { return s.download_threads == 1; }},
        {"<download threads=\"32\" />", [](option_values& f) { f.threads = "32"; },
         [](const settings& s) { return s.download_threads == 32; }},
        {"<download threads=\"33\" />", [](option_values& f) { f.threads = "33"; },
         [](const settings& s) { return s.download_threads == 33; }},
        {"<download time=\"3600000\" />", [](option_values& f) { f.seconds = "3600"; },
         [](const settings& s) { return s.download_time == 3600000; }},
        {"<download time=\"3601000\" />", [](option_values& f) { f.seconds = "3601"; },
         [](const settings& s) { return s.download_time == 3601000; }},
        {"<proxy port=\"65535\" />", [](option_values& f) { f.proxy_port = "65535"; },
         [](const settings& s) { return s.proxy_port == "65535"; }},
        {"<proxy port=\"65536\" />", [](option_values& f) { f.proxy_port = "65536"; },
         [](const settings& s) { return s.proxy_port == "65536"; }},
        {"<windows scale=\"0\" />", [](option_values& f) { f.scale = "0"; },
         [](const settings& s) { return s.windows_scale == 0; }},
        {"<windows scale=\"49\" />", [](option_values& f) { f.scale = "49"; },
         [](const settings& s) { return s.windows_scale == 49; }},
        {"<windows scale=\"300\" />", [](option_values& f) { f.scale = "300"; },
         [](const settings& s) { return s.windows_scale == 300; }},
        {"<windows scale=\"301\" />", [](option_values& f) { f.scale = "301"; },
         [](const settings& s) { return s.windows_scale == 301; }},
    };
    test_support::temp_dir dir;
    const std::string path = dir.file("settings.xml");
    for (const auto& c : cases) {
        test_support::write_bytes(path, std::string("<settings>") + c.stored + "</settings>");
        settings loaded(std::make_shared<orvik::secret_store>(dir.file("secret.key")));
        loaded.load(path);
        option_values typed;
        c.type(typed);
        std::string problem;
        const bool accepted = orvik::read_option_numbers(typed, problem).has_value();
        // A refused number shows itself by the loaded setting differing from the stored one. A new
        // row therefore needs a number other than the setting's default, or a refusal could look
        // like a successful load.
        EXPECT_EQ(accepted, c.loaded_as_stored(loaded)) << c.stored << ": " << problem;
    }
}

// The dialog names the bounds it checks.
TEST(option_values, a_refused_number_names_the_bounds_of_its_setting) {
    option_values typed;
    typed.threads = "40";
    std::string problem;
    ASSERT_FALSE(orvik::read_option_numbers(typed, problem));
    // The limits are read from the settings table and not written out here. With bounds of 1 and
    // 32 the message must contain "1 до 32". The 40 typed above has to stay outside them.
    const auto& threads = orvik::bounds_of(&settings::download_threads);
    EXPECT_NE(problem.find(std::to_string(threads.lowest) + " " + orvik::ansi("до") + " " +
                           std::to_string(threads.highest)),
              std::string::npos)
        << problem;
}

// An account that is on must be usable; one that is off may stay half typed.
TEST(option_values, the_sync_account_is_checked_only_when_the_sync_is_on) {
    struct account_case {
        bool on;
        const char* server;
        const char* user;
        const char* names; // in the message; "" when accepted
    };
    const account_case cases[] = {
        {true, "http://reader.example/tt-rss/", "reader", ""},
        {true, "reader.example", "reader", ""}, // https is meant
        {true, "  HTTPS://reader.example/  ", "reader", ""},
        {true, "reader.example/?back=http://other", "reader", ""},
        {true, "", "reader", "адрес сервера"},
        {true, "   ", "reader", "адрес сервера"},
        {true, "ftp://reader.example/", "reader", "http://"},
        {true, "file:///etc/", "reader", "http://"},
        {true, "http://reader example/", "reader", "пробелов"},
        {true, "https://reader.example/", "", "имя пользователя"},
        {true, "https://reader.example/", " ", "имя пользователя"},
        {false, "", "", ""},
        {false, "ftp://reader.example/", "", ""},
    };
    for (const auto& c : cases) {
        option_values typed;
        typed.sync_enabled = c.on;
        typed.sync_server = c.server;
        typed.sync_user = c.user;
        const std::string problem = orvik::sync_account_problem(typed);
        // An empty text is found in any message, so the accepted rows need this exact comparison
        // to prove anything.
        if (*c.names == '\0')
            EXPECT_EQ(problem, "") << c.server;
        else
            EXPECT_NE(problem.find(orvik::ansi(c.names)), std::string::npos)
                << c.server << ": " << problem;
    }
}

} // namespace
