#include "core/settings.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using test_support::read_bytes;
using test_support::temp_dir;

// The interface language is left out of a file until one is chosen, so that the files of
// users who never chose stay as they were; once chosen, automatic again is kept as "".
TEST(LanguageSetting, IsWrittenOnlyOnceChosenAndReadBack) {
    temp_dir dir;
    const auto secrets = std::make_shared<orvik::secret_store>(dir.file("keys/secret.key"));
    const std::string path = dir.file("settings.xml");
    {
        orvik::settings fresh(secrets);
        fresh.load(path);
        EXPECT_EQ(fresh.windows_language, "");
        ASSERT_TRUE(fresh.save(true));
        EXPECT_EQ(read_bytes(path).find("language"), std::string::npos);
        fresh.windows_language = "en";
        ASSERT_TRUE(fresh.save(false));
    }
    EXPECT_NE(read_bytes(path).find("language=\"en\""), std::string::npos);
    {
        orvik::settings chosen(secrets);
        chosen.load(path);
        EXPECT_EQ(chosen.windows_language, "en");
        chosen.windows_language = "";
        ASSERT_TRUE(chosen.save(false));
    }
    EXPECT_NE(read_bytes(path).find("language=\"\""), std::string::npos);
    orvik::settings automatic(secrets);
    automatic.load(path);
    EXPECT_EQ(automatic.windows_language, "");
}

} // namespace
