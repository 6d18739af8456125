#include "bench_data.h"

#include <ctime>
#include <random>

namespace bench_data {

std::string rss_document(size_t bytes) {
    std::mt19937 random(42);
    const char* words[] = {"market", "новости", "release",    "update", "government", "science",
                           "погода", "sports",  "technology", "report", "city",       "people"};
    auto sentence = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i) {
            if (i)
                out += ' ';
            out += words[random() % std::size(words)];
        }
        return out;
    };
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n<channel>\n"
                      "<title>Generated feed</title>\n<link>http://127.0.0.1:9/</link>\n"
                      "<description>Benchmark feed</description>\n"
                      "<lastBuildDate>Mon, 14 Dec 2026 10:00:00 +0300</lastBuildDate>\n";
    doc.reserve(bytes + 4096);
    for (int n = 0; doc.size() < bytes; ++n) {
        const std::string id = std::to_string(n);
        doc += "<item>\n<title>" + sentence(6) + "</title>\n";
        doc += "<link>http://127.0.0.1:9/news/" + id + "?ref=rss&amp;utm=feed</link>\n";
        doc += "<guid isPermaLink=\"false\">example-" + id + "</guid>\n";
        doc += "<description>&lt;p&gt;" + sentence(40) +
               "&lt;/p&gt;&lt;img src=\"http://"
               "127.0.0.1:9/i/" +
               id + ".jpg\" /&gt;</description>\n";
        doc += "<category>" + sentence(1) + "</category>\n<dc:creator>" + sentence(2) +
               "</dc:creator>\n";
        doc += "<pubDate>Mon, 14 Dec 2026 " + std::to_string(10 + n % 10) +
               ":00:00 +0300</pubDate>\n</item>\n";
    }
    doc += "</channel>\n</rss>\n";
    return doc;
}

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Two seconds and 500,000,000 nanoseconds give 2.5. Only the difference between two readings
    // taken on the same thread tells anything.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace bench_data
