#include "sync/bounded_json.h"

namespace orvik::sync {

namespace {

// The library's own builder, stopped as soon as an object or array opens too deep.
class bounded_builder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    bounded_builder(nlohmann::json& result, int max_depth)
        : json_sax_dom_parser(result, false), max_depth_(max_depth) {}

    bool start_object(std::size_t elements) {
        return ++depth_ <= max_depth_ && json_sax_dom_parser::start_object(elements);
    }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t elements) {
        return ++depth_ <= max_depth_ && json_sax_dom_parser::start_array(elements);
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    int max_depth_;
    int depth_ = 0;
};

} // namespace

std::optional<nlohmann::json> parse_bounded_json(std::string_view text, int max_depth) {
    nlohmann::json result;
    bounded_builder builder(result, max_depth);
    if (!nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json) ||
        builder.is_errored())
        return std::nullopt;
    return result;
}

} // namespace orvik::sync
