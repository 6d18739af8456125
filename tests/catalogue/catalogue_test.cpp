// The catalogues against the sources: every text has its translation, none is left over,
// and a catalogue that cannot be used leaves the program in Russian.

#include "content/ansi.h"
#include "content/texts.h"
#include "core/version.h"
#include "platform/qt/catalogue/qt_catalogue.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>

using namespace orvik;
namespace fs = std::filesystem;

namespace {

// A source that says two things has a disambiguation apart from its plain form.
struct message_key {
    std::string context;
    std::string source;
    std::string disambiguation;
    auto operator<=>(const message_key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const message_key& key) {
    out << "[" << key.context << "] " << key.source;
    if (!key.disambiguation.empty())
        out << " (" << key.disambiguation << ")";
    return out;
}

struct entry {
    std::string translation;
    bool finished = false;
};

std::map<message_key, entry> messages_of(const fs::path& ts_file) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(ts_file.c_str());
    EXPECT_TRUE(parsed) << ts_file << ": " << parsed.description();
    std::map<message_key, entry> messages;
    for (const pugi::xml_node context : document.child("TS").children("context")) {
        const std::string name = context.child_value("name");
        for (const pugi::xml_node message : context.children("message")) {
            const pugi::xml_node translation = message.child("translation");
            const std::string type = translation.attribute("type").value();
            messages[{name, message.child_value("source"), message.child_value("comment")}] = {
                translation.child_value(), type.empty()};
        }
    }
    return messages;
}

std::multiset<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder("%[1-9]");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

fs::path scratch_dir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("orvik-catalogue-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// What lupdate finds in the sources today, as the build's update_translations target runs it.
std::map<message_key, entry> texts_in_sources() {
    const fs::path dir = scratch_dir("sources");
    const fs::path fresh = dir / "fresh.ts";
    const std::string command = std::string(ORVIK_LUPDATE_PATH) + " " + ORVIK_SOURCE_DIR +
                                "/src -extensions cpp,h " + ORVIK_LUPDATE_OPTIONS + " -ts " +
                                fresh.string() + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto found = messages_of(fresh);
    fs::remove_all(dir);
    return found;
}

TEST(Catalogue, EveryTextOfTheSourcesHasItsTranslationAndNoneIsLeftOver) {
    const std::map<message_key, entry> sources = texts_in_sources();
    ASSERT_FALSE(sources.empty());
    int catalogues = 0;
    for (const fs::directory_entry& file :
         fs::directory_iterator(fs::path(ORVIK_SOURCE_DIR) / "translations")) {
        if (file.path().extension() != ".ts")
            continue;
        ++catalogues;
        const auto catalogue = messages_of(file.path());
        for (const auto& [key, ignored] : sources) {
            const auto found = catalogue.find(key);
            if (found == catalogue.end()) {
                ADD_FAILURE() << file.path().filename() << " lacks " << key;
                continue;
            }
            EXPECT_TRUE(found->second.finished && !found->second.translation.empty())
                << file.path().filename() << " has no finished translation of " << key;
            EXPECT_EQ(placeholders(found->second.translation), placeholders(key.source))
                << file.path().filename() << ": " << key << " -> " << found->second.translation;
        }
        for (const auto& [key, ignored] : catalogue)
            EXPECT_TRUE(sources.contains(key))
                << file.path().filename() << " has " << key << ", which no source uses any more";
        const auto version = catalogue.find({"catalogue", "version", ""});
        ASSERT_NE(version, catalogue.end());
        EXPECT_EQ(version->second.translation, program_version) << file.path().filename();
    }
    EXPECT_GT(catalogues, 0);
}

class CatalogueLoading : public ::testing::Test {
public:
    void TearDown() override {
        install_text_translator({});
        fs::remove_all(dir_);
    }

    // A catalogue built from `ts_text` as orvik_en.qm in a directory of its own.
    std::string built(const std::string& ts_text) {
        std::ofstream(dir_ / "orvik_en.ts") << ts_text;
        const std::string command = std::string(ORVIK_LRELEASE_PATH) + " -silent " +
                                    (dir_ / "orvik_en.ts").string() + " -qm " +
                                    (dir_ / "orvik_en.qm").string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return dir_.string() + "/";
    }

    static std::string catalogue_text(const std::string& version) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
               "<TS version=\"2.1\" language=\"en\" sourcelanguage=\"ru\">\n"
               "<context><name>catalogue</name><message><source>version</source>"
               "<translation>" +
               version +
               "</translation></message></context>\n"
               "<context><name>net</name><message><source>Канал не обновлялся.</source>"
               "<translation>The feed has not changed.</translation></message></context>\n"
               "</TS>\n";
    }

    fs::path dir_ = scratch_dir("loading");
};

TEST_F(CatalogueLoading, AnUnusableCatalogueLeavesRussianAndSaysWhy) {
    struct case_t {
        const char* name;
        std::function<std::string(CatalogueLoading&)> prepare; // the directory to look in
    };
    const case_t cases[] = {
        {"missing", [](CatalogueLoading& t) { return t.dir_.string() + "/"; }},
        {"damaged",
         [](CatalogueLoading& t) {
             std::ofstream(t.dir_ / "orvik_en.qm") << "not a catalogue at all, just bytes";
             return t.dir_.string() + "/";
         }},
        {"cut short",
         [](CatalogueLoading& t) {
             const std::string dir = t.built(catalogue_text(program_version));
             fs::resize_file(t.dir_ / "orvik_en.qm", fs::file_size(t.dir_ / "orvik_en.qm") / 2);
             return dir;
         }},
        {"of another version",
         [](CatalogueLoading& t) { return t.built(catalogue_text("0.0.1")); }},
    };
    for (const case_t& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string dir = c.prepare(*this);
        const catalogue_outcome outcome =
            install_catalogue(std::string(english_language), {dir}, program_version);
        EXPECT_EQ(outcome.language, std::string(russian_language)) << c.name;
        EXPECT_FALSE(outcome.problem.empty()) << c.name;
        EXPECT_EQ(outcome.problem.find('\n'), std::string::npos) << c.name;
        EXPECT_EQ(tr_text("net", "Канал не обновлялся."), ansi("Канал не обновлялся.")) << c.name;
    }
}

TEST_F(CatalogueLoading, AGoodCatalogueTranslatesAndRussianNeedsNone) {
    const std::string dir = built(catalogue_text(program_version));
    EXPECT_EQ(install_catalogue(std::string(russian_language), {dir}, program_version).problem, "");
    EXPECT_EQ(tr_text("net", "Канал не обновлялся."), ansi("Канал не обновлялся."));
    // The first directory that has the file is used.
    const catalogue_outcome outcome =
        install_catalogue(std::string(english_language),
                          {"/nonexistent/", dir, "/also-nonexistent/"}, program_version);
    EXPECT_EQ(outcome.language, std::string(english_language));
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(tr_text("net", "Канал не обновлялся."), "The feed has not changed.");
    EXPECT_EQ(tr_text("net", "Нет такого текста"), ansi("Нет такого текста"));
}

TEST(BuiltCatalogue, TheProgramsEnglishCatalogueLoadsFromBesideTheProgram) {
    const catalogue_outcome outcome =
        install_catalogue(std::string(english_language), catalogue_dirs(), program_version);
    EXPECT_EQ(outcome.language, std::string(english_language)) << outcome.problem;
    EXPECT_EQ(tr_text("options", "Язык интерфейса"), "Interface language");
    install_text_translator({});
}

} // namespace
