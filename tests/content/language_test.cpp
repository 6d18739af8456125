#include "content/ansi.h"
#include "content/language.h"
#include "content/texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace orvik;

namespace {

environment_reader environment_of(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

const std::string russian(russian_language);
const std::string english(english_language);

TEST(DesktopLanguage, TheFirstVariableThatNamesALocaleDecides) {
    struct case_t {
        std::map<std::string, std::string> environment;
        std::string expected;
    };
    const case_t cases[] = {
        {{}, russian},
        {{{"LANG", "C"}}, russian},
        {{{"LANG", "POSIX"}}, russian},
        {{{"LANG", "C.UTF-8"}}, russian},
        {{{"LANG", "ru_RU.UTF-8"}}, russian},
        {{{"LANG", "ru"}}, russian},
        {{{"LANG", "en_US.UTF-8"}}, english},
        {{{"LANG", "de_DE@euro"}}, english},
        {{{"LANG", "RU_RU.KOI8-R"}}, russian},
        // An empty variable is as good as unset.
        {{{"LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, russian},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, english},
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, russian},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, russian},
        {{{"LANGUAGE", "en"}, {"LC_ALL", "ru_RU.UTF-8"}}, english},
        // A list: its first language with a catalogue, English when it names only others.
        {{{"LANGUAGE", "de:ru"}, {"LANG", "de_DE.UTF-8"}}, russian},
        {{{"LANGUAGE", "fr:de"}}, english},
        {{{"LANGUAGE", "uk:en_GB:ru"}}, english},
        {{{"LANGUAGE", ":"}, {"LANG", "en_US"}}, russian},
    };
    for (const case_t& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.environment)
            shown += name + "=" + value + " ";
        EXPECT_EQ(desktop_language(environment_of(c.environment)), c.expected) << shown;
    }
}

TEST(DesktopLanguage, ALanguageATranslatorAddedIsChosenByItsCatalogue) {
    const catalogue_check german = [](std::string_view code) {
        return code == "de" || code == "en";
    };
    EXPECT_EQ(desktop_language(environment_of({{"LANG", "de_AT.UTF-8"}}), german), "de");
    EXPECT_EQ(desktop_language(environment_of({{"LANGUAGE", "fr:de:ru"}}), german), "de");
    EXPECT_EQ(desktop_language(environment_of({{"LANG", "fr_FR.UTF-8"}}), german), english);
    EXPECT_EQ(desktop_language(environment_of({{"LANG", "ru_RU.UTF-8"}}), german), russian);
    // Without its catalogue a language is English, also when chosen in the options.
    const catalogue_check none = [](std::string_view) { return false; };
    EXPECT_EQ(desktop_language(environment_of({{"LANG", "de_AT.UTF-8"}}), none), english);
    EXPECT_EQ(chosen_language("de", environment_of({{"LANG", "ru_RU"}}), german), "de");
    EXPECT_EQ(chosen_language("de", environment_of({{"LANG", "ru_RU"}}), none), russian);
}

TEST(DesktopLanguage, TheOptionsChoiceOverridesTheDesktop) {
    const auto english_desktop = environment_of({{"LANG", "en_US.UTF-8"}});
    const auto russian_desktop = environment_of({{"LANG", "ru_RU.UTF-8"}});
    EXPECT_EQ(chosen_language("ru", english_desktop), russian);
    EXPECT_EQ(chosen_language("en", russian_desktop), english);
    EXPECT_EQ(chosen_language("", english_desktop), english);
    EXPECT_EQ(chosen_language("", russian_desktop), russian);
    EXPECT_EQ(chosen_language("xx", english_desktop), english);
}

class Texts : public ::testing::Test {
protected:
    void TearDown() override { install_text_translator({}); }
};

TEST_F(Texts, WithoutATranslatorTheRussianSourceIsTheText) {
    EXPECT_EQ(tr_text("net", "Канал не обновлялся."), ansi("Канал не обновлялся."));
    EXPECT_EQ(tr_text(text_id("net", "Канал не обновлялся. (%1 байт)."), {"12"}),
              ansi("Канал не обновлялся. (12 байт)."));
}

TEST_F(Texts, TheTranslatorsTextIsFilledInAndTheFilesKeepRussian) {
    install_text_translator([](const char* context, const char* source) -> std::string {
        if (std::string(context) == "net" && std::string(source) == "Канал %1: %2")
            return "Feed %2 — %1";
        return {};
    });
    const text_id id("net", "Канал %1: %2");
    // Arguments are put in once: a %1 inside one stays as it is.
    EXPECT_EQ(tr_text(id, {"%2", ansi("Лента")}), ansi("Feed Лента — %2"));
    EXPECT_EQ(tr_utf8(id, {"a", "b"}), "Feed b — a");
    EXPECT_EQ(russian_text(id, {"a", "b"}), ansi("Канал a: b"));
    // No entry: the Russian source.
    EXPECT_EQ(tr_text("net", "Другой"), ansi("Другой"));
}

TEST(FillIn, ReplacesNumberedPlaceholdersOnly) {
    EXPECT_EQ(fill_in("%1 of %2, 100%", {"3", "7"}), "3 of 7, 100%");
    EXPECT_EQ(fill_in("%3 %1", {"a"}), "%3 a");
    EXPECT_EQ(fill_in("%%1", {"x"}), "%x");
}

} // namespace
