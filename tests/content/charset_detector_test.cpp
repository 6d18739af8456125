#include "content/charset_detector.h"
#include "content/charset_tables.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvik;

namespace {

using test_support::iconv_convert;

const char* const news_text =
    "Во вторник в Москве прошло заседание правительства, на котором обсуждали бюджет "
    "на следующий год. Министр финансов сообщил, что расходы на образование и "
    "здравоохранение будут увеличены, а доходы от продажи нефти и газа останутся на "
    "прежнем уровне. Ёлки на площадях поставят уже через неделю, пообещали в мэрии. "
    "Синоптики предупреждают: в выходные ожидается сильный снег и гололёд на дорогах, "
    "поэтому водителям советуют быть осторожнее и не выезжать без необходимости.";

const char* const headline_text =
    "ПРАВИТЕЛЬСТВО ОБСУДИЛО БЮДЖЕТ НА СЛЕДУЮЩИЙ ГОД. РАСХОДЫ НА ОБРАЗОВАНИЕ И "
    "ЗДРАВООХРАНЕНИЕ БУДУТ УВЕЛИЧЕНЫ, СООБЩИЛ МИНИСТР ФИНАНСОВ. СИНОПТИКИ ОБЕЩАЮТ "
    "СИЛЬНЫЙ СНЕГ И ГОЛОЛЁД НА ДОРОГАХ В ВЫХОДНЫЕ ДНИ.";

// An RSS document around the text, so that markup and ASCII are counted too.
std::string feed_around(const std::string& text) {
    return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>News</title>\n"
           "<item><title>Item 1</title><link>http://example.com/news/1</link>\n"
           "<description>" +
           text + "</description></item></channel></rss>\n";
}

struct encoding_case {
    const char* iconv_name;
    const char* name; // what the detector says
    size_t table;     // its ordinary-text table
};

constexpr encoding_case encodings[] = {
    {"WINDOWS-1251", "windows-1251", 0},
    {"CP866", "cp866", 1},
    {"KOI8-R", "koi8-r", 2},
    {"UTF-8", "utf-8", 3},
    {"UTF-16LE", "utf-16", 4},
};

TEST(DetectCharset, RecognisesRussianTextInEachEncoding) {
    for (const encoding_case& e : encodings) {
        for (const char* text : {news_text, headline_text}) {
            for (const std::string& document : {std::string(text), feed_around(text)}) {
                const std::string bytes = iconv_convert(document, "UTF-8", e.iconv_name);
                ASSERT_FALSE(bytes.empty()) << e.iconv_name;
                charset_statistics statistics;
                EXPECT_EQ(detect_charset(bytes, statistics), e.name) << document;
                EXPECT_TRUE(statistics.confident);
                EXPECT_EQ(statistics.type, e.table);
                EXPECT_EQ(statistics.total, bytes.size());
            }
        }
    }
}

TEST(DetectCharset, OwnTablesScoreHighest) {
    for (const encoding_case& e : encodings) {
        for (const char* text : {news_text, headline_text}) {
            charset_statistics statistics;
            detect_charset(iconv_convert(text, "UTF-8", e.iconv_name), statistics);
            const double own = std::max(charset_score(statistics, e.table),
                                        charset_score(statistics, e.table + 5));
            for (size_t t = 0; t < charset_table_count; ++t) {
                if (t % 5 != e.table) {
                    EXPECT_GT(own, charset_score(statistics, t)) << e.name << " table " << t;
                }
            }
        }
    }
}

TEST(DetectCharset, TextWithoutRussianIsNotConfident) {
    struct undecided {
        std::string document;
        unsigned type;
    };
    for (const undecided& c : {
             undecided{"", 5},
             undecided{"<rss><channel><title>Plain English news</title></channel></rss>", 0},
             undecided{std::string(1000, 'a'), 0},
             undecided{std::string(1000, '\xEE'), 0},
         }) {
        charset_statistics statistics;
        EXPECT_EQ(detect_charset(c.document, statistics), "") << c.document.substr(0, 20);
        EXPECT_FALSE(statistics.confident);
        if (c.document.empty()) {
            EXPECT_EQ(statistics.type, 5);
        }
    }
}

TEST(DocumentEncoding, IsDecidedByTheDeclarationElseByWhatTheBytesAre) {
    const std::string latin = iconv_convert(
        "Pesquisadores apresentaram simulações sobre a prisão e a região; é o fim do século.",
        "UTF-8", "WINDOWS-1252");
    const std::string cyrillic_short = iconv_convert("Погода на завтра", "UTF-8", "WINDOWS-1251");
    struct decision {
        const char* declared;
        std::string document;
        const char* encoding;
        const char* what;
    };
    for (const decision& c : {
             decision{"UTF-8", latin, "utf-8", "a declaration is taken, lower-cased"},
             decision{"", "<rss>plain</rss>", "", "plain ASCII"},
             decision{"", "<rss>simulações</rss>", "utf-8", "UTF-8 without Russian"},
             decision{"", feed_around(news_text), "utf-8", "UTF-8 Russian"},
             decision{"", latin, "windows-1252", "Latin text with accents"},
             decision{"", feed_around(latin), "windows-1252", "the same in a feed"},
             decision{"", iconv_convert(news_text, "UTF-8", "WINDOWS-1251"), "windows-1251",
                      "Russian in windows-1251"},
             decision{"", iconv_convert(news_text, "UTF-8", "KOI8-R"), "koi8-r",
                      "Russian in KOI8-R"},
             decision{"", iconv_convert(news_text, "UTF-8", "UTF-16LE"), "utf-16", "UTF-16"},
             decision{"", cyrillic_short, "windows-1251", "too short to detect, not Latin"},
             decision{"", news_text + std::string("\xFF"), "utf-8", "UTF-8 with a broken byte"},
         }) {
        EXPECT_EQ(document_encoding(c.declared, c.document), c.encoding) << c.what;
    }
}

TEST(DetectCharset, CountsEveryByte) {
    charset_statistics statistics;
    detect_charset("aab\xFF\xFF\xFF", statistics);
    EXPECT_EQ(statistics.total, 6u);
    EXPECT_EQ(statistics.counts['a'], 2u);
    EXPECT_EQ(statistics.counts['b'], 1u);
    EXPECT_EQ(statistics.counts[0xFF], 3u);
    EXPECT_DOUBLE_EQ(statistics.frequencies[0xFF], 0.5);
}

TEST(CharsetTables, HoldTheTunedRows) {
    const auto& t = charset_reference_tables();
    struct row {
        size_t table;
        unsigned byte;
        double value;
    };
    for (const row& r : {row{0, 0xEE, 0.1061}, row{0, 0xE5, 0.0838}, row{0, 0xE0, 0.0774},
                         row{0, 0xE8, 0.0764}, row{0, 0xFA, 0.0002}, row{5, 0xCE, 0.1076},
                         row{3, 0xD0, 0.3545}, row{3, 0xD1, 0.1454}, row{4, 0x04, 0.4999}}) {
        EXPECT_DOUBLE_EQ(t[r.table][r.byte], r.value) << r.table << " " << r.byte;
    }
}

TEST(CharsetTables, SingleByteTablesAreTheSameLettersMoved) {
    const auto& t = charset_reference_tables();
    for (unsigned b = 0; b < 256; ++b) {
        const std::string ansi_byte(1, static_cast<char>(b));
        for (const size_t base : {size_t{0}, size_t{5}}) {
            if (t[base][b] == 0)
                continue;
            const std::string cp866 = iconv_convert(ansi_byte, "WINDOWS-1251", "CP866");
            const std::string koi8 = iconv_convert(ansi_byte, "WINDOWS-1251", "KOI8-R");
            ASSERT_EQ(cp866.size(), 1u);
            ASSERT_EQ(koi8.size(), 1u);
            EXPECT_EQ(t[base + 1][static_cast<unsigned char>(cp866[0])], t[base][b]) << b;
            EXPECT_EQ(t[base + 2][static_cast<unsigned char>(koi8[0])], t[base][b]) << b;
        }
    }
    for (const size_t table : {size_t{0}, size_t{1}, size_t{2}, size_t{5}}) {
        double sum = 0;
        for (const double f : t[table])
            sum += f;
        EXPECT_NEAR(sum, 1.0, 0.01) << table;
    }
}

} // namespace
