// The text helpers over the third-party feed corpus: nothing fails on real documents,
// and where the detector is confident it agrees with the encoding a document declares.

#include "content/character_references.h"
#include "content/charset_detector.h"
#include "content/encoding.h"
#include "content/entities.h"
#include "content/file_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace orvik;

namespace {

std::string lowered(std::string text) {
    lower_case(text);
    return text;
}

TEST(TextHelpersCorpus, DetectionAgreesWithDeclaredEncodings) {
    const std::string corpus = test_support::corpus_dir();
    ORVIK_CORPUS_OR_SKIP(corpus);
    std::ifstream manifest(corpus + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line); // header
    size_t files = 0, confident = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string file, source, path, license, declared;
        std::getline(fields, file, '\t');
        std::getline(fields, source, '\t');
        std::getline(fields, path, '\t');
        std::getline(fields, license, '\t');
        std::getline(fields, declared, '\t');
        const std::string bytes = test_support::read_bytes(corpus + "/feeds/" + file);
        ++files;

        const std::string detected = detect_charset(bytes);
        if (!detected.empty()) {
            ++confident;
            if (declared != "(none)") {
                EXPECT_EQ(detected, lowered(declared)) << file;
            }
        }
        const std::string text = text_from_utf8(bytes);
        EXPECT_EQ(text_from_utf8(text_to_utf8(text)), text) << file;
        EXPECT_LE(decode_entities(bytes).size(), bytes.size()) << file;
        // Written into XML and read back, any text shows the same.
        EXPECT_EQ(text_to_utf8(decode_entities(escape_xml(bytes))), text_to_utf8(bytes)) << file;
        EXPECT_EQ(document_file_name(bytes.substr(0, 300)).find('/'), std::string::npos);
    }
    EXPECT_GT(files, 3000u);
    EXPECT_GT(confident, 0u);
}

TEST(TextHelpersCorpus, LargeWindows1251FeedIsRecognised) {
    const std::string corpus = test_support::corpus_dir();
    ORVIK_CORPUS_OR_SKIP(corpus);
    EXPECT_EQ(detect_charset(test_support::read_bytes(corpus + "/large/rss20_cp1251_2MB.xml")),
              "windows-1251");
}

} // namespace
