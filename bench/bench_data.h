#pragma once
// Generated feed documents and a clock for the benchmarks.

#include <cstddef>
#include <string>

namespace bench_data {

// An RSS 2.0 document of about `bytes` bytes with realistic items (titles, links,
// HTML descriptions with entities, dates, categories, GUIDs), the same for a given size.
std::string rss_document(size_t bytes);

// The processor time of the calling thread, in seconds, page faults included: steadier
// than the wall clock on a shared machine.
double thread_seconds();

} // namespace bench_data
