#pragma once
// JSON from outside (a server's answers, the sync's own files) read with its nesting bounded
// while it is parsed: a document nested a million deep is refused before it is built, as
// every later walk over it (copies, destruction) would recurse as deep.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace orvik::sync {

// Deeper than any answer of the API or file of the sync.
inline constexpr int json_depth_limit = 64;

// The document, or nothing when it is not JSON or nests deeper than `max_depth`.
std::optional<nlohmann::json> parse_bounded_json(std::string_view text,
                                                 int max_depth = json_depth_limit);

} // namespace orvik::sync
