#pragma once
// Generated feed documents for the benchmarks.

#include <cstddef>
#include <string>

namespace bench_data {

// An RSS 2.0 document of about `bytes` bytes with realistic items (titles, links,
// HTML descriptions with entities, dates, categories, GUIDs), the same for a given size.
std::string rss_document(size_t bytes);

} // namespace bench_data
