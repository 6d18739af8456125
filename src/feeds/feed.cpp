#include "feeds/feed.h"

#include "content/entities.h"
#include "core/secret_store.h"
#include "feeds/feed_status.h"
#include "feeds/interval.h"

#include <algorithm>
#include <bitset>
#include <iterator>

namespace orvik {

namespace {

void write_attribute(orvik::xml::node& element, const char* name, const nullable_string& field) {
    // An unset or empty field neither adds nor removes anything: an attribute already on the
    // element stays.
    if (field.has_content())
        element.set_attr({name, field.value()});
}

// A number is written in the locale form whatever form it was read in; other text stays.
nullable_string interval_for_file(const nullable_string& interval) {
    if (!interval.has_content())
        return interval;
    // Text that does not parse as an interval goes back to the file unchanged.
    const auto days = read_interval(interval.value());
    return days ? nullable_string(format_interval(*days)) : interval;
}

// The attributes the record reads by name, sorted for the search; "text" stands in for a
// missing "title", and "type" the list writes itself.
struct own_attribute {
    std::string_view name;
    nullable_string feed_t::*field;
};
constexpr own_attribute own_attributes[] = {
    {"ETag", &feed_t::ETag},
    {"count", &feed_t::count},
    {"countUpdated", &feed_t::countUpdated},
    {"dateModified", &feed_t::dateModified},
    {"datePrevious", &feed_t::datePrevious},
    {"description", &feed_t::description},
    {"expanded", &feed_t::expanded},
    {"failedAt", &feed_t::failedAt},
    {"failures", &feed_t::failures},
    {"feedId", &feed_t::feedId},
    {"fileSuffix", &feed_t::fileSuffix},
    {"goneSince", &feed_t::goneSince},
    {"group", &feed_t::group},
    {"interval", &feed_t::interval},
    {"keep", &feed_t::keep},
    {"lastFailure", &feed_t::lastFailure},
    {"lastFailureCode", &feed_t::lastFailureCode},
    {"lastModified", &feed_t::lastModified},
    {"lastNewItem", &feed_t::lastNewItem},
    {"lastSuccess", &feed_t::lastSuccess},
    {"movedFirst", &feed_t::movedFirst},
    {"movedFrom", &feed_t::movedFrom},
    {"movedOn", &feed_t::movedOn},
    {"movedSeen", &feed_t::movedSeen},
    {"movedTo", &feed_t::movedTo},
    {"orvikSearch", &feed_t::orvikSearch},
    {"password", &feed_t::password},
    {"retryAfter", &feed_t::retryAfter},
    {"state", &feed_t::state},
    {"text", nullptr},
    {"title", &feed_t::title},
    {"type", nullptr},
    {"user", &feed_t::user},
    {"xmlUrl", &feed_t::xmlUrl},
};
constexpr size_t own_count = std::size(own_attributes);

constexpr bool sorted_by_name() {
    for (size_t i = 1; i < own_count; ++i)
        if (!(own_attributes[i - 1].name < own_attributes[i].name))
            return false;
    return true;
}
static_assert(sorted_by_name());

// The index of the own attribute of that name, or own_count.
size_t own_index(std::string_view name) {
    const auto* found = std::lower_bound(
        std::begin(own_attributes), std::end(own_attributes), name,
        [](const own_attribute& own, std::string_view wanted) { return own.name < wanted; });
    return found != std::end(own_attributes) && found->name == name
               ? static_cast<size_t>(found - std::begin(own_attributes))
               : own_count;
}

} // namespace

// One reading of an element's attributes into the record: the first of each own name
// counts, as a search by name would find it.
class feed_t::attribute_reading {
public:
    explicit attribute_reading(feed_t& record) : record_(record) {
        record_.kept_attributes.clear();
    }

    void take(std::string_view name, std::string_view value) {
        const size_t index = own_index(name);
        if (index == own_count) {
            // A prefixed name needs the namespace its own file declared, which the list
            // does not keep.
            if (name.find(':') == std::string_view::npos)
                record_.kept_attributes.emplace_back(std::string(name), std::string(value));
            return;
        }
        if (seen_[index])
            return;
        seen_[index] = true;
        if (const auto field = own_attributes[index].field)
            record_.*field = std::string(value);
        else if (own_attributes[index].name == "text")
            text_ = value;
    }

    void finish(const secret_store& secrets) {
        if (!record_.title.is_set() && seen_[own_index("text")])
            record_.title = std::string(text_);
        record_.take_stored_state(secrets);
    }

private:
    feed_t& record_;
    std::bitset<own_count> seen_;
    std::string_view text_;
};

feed_t::feed_t(const orvik::xml::node& outline, const secret_store& secrets) {
    read(outline, secrets);
}

void feed_t::read(const orvik::xml::node& outline, const secret_store& secrets) {
    attribute_reading reading(*this);
    for (auto at = outline.attributes_begin(); at != outline.attributes_end(); ++at)
        reading.take(at->name, at->value);
    reading.finish(secrets);
}

void feed_t::read_attributes(std::string_view attribute_text, const secret_store& secrets) {
    attribute_reading reading(*this);
    orvik::xml::for_each_attribute(
        attribute_text,
        [&](std::string_view name, std::string_view value) { reading.take(name, value); });
    reading.finish(secrets);
}

void feed_t::take_stored_state(const secret_store& secrets) {
    if (lastFailure.has_content() && !is_folder(*this) && !is_paused(*this)) {
        status = decode_entities(lastFailure.value());
        // A code this program knows gives the text in the chosen language.
        if (const std::string shown = status_text(lastFailureCode.value()); !shown.empty()) {
            status = shown;
            status_code = lastFailureCode.value();
        }
        download_state = feed_state::failed;
    }
    if (password.is_set()) {
        stored_password_ = password.value();
        password = secrets.reveal(stored_password_).value_or("");
    }
}

void feed_t::write(orvik::xml::node& outline, const secret_store& secrets) const {
    outline.set_name("outline");
    write_attribute(outline, "title", title);
    write_attribute(outline, "text", title);
    write_attribute(outline, "xmlUrl", xmlUrl);
    write_attribute(outline, "description", description);
    write_attribute(outline, "state", state);
    write_attribute(outline, "interval", interval_for_file(interval));
    write_attribute(outline, "count", count);
    write_attribute(outline, "countUpdated", countUpdated);
    write_attribute(outline, "dateModified", dateModified);
    write_attribute(outline, "datePrevious", datePrevious);
    write_attribute(outline, "user", user);
    write_password(outline, secrets);
    write_attribute(outline, "expanded", expanded);
    write_attribute(outline, "group", group);
    write_attribute(outline, "ETag", ETag);
    write_attribute(outline, "lastFailure", lastFailure);
    write_attribute(outline, "lastFailureCode", lastFailureCode);
    write_attribute(outline, "fileSuffix", fileSuffix);
    write_attribute(outline, "lastModified", lastModified);
    write_attribute(outline, "retryAfter", retryAfter);
    write_attribute(outline, "lastSuccess", lastSuccess);
    write_attribute(outline, "failures", failures);
    write_attribute(outline, "failedAt", failedAt);
    write_attribute(outline, "lastNewItem", lastNewItem);
    write_attribute(outline, "goneSince", goneSince);
    write_attribute(outline, "movedTo", movedTo);
    write_attribute(outline, "movedSeen", movedSeen);
    write_attribute(outline, "movedFirst", movedFirst);
    write_attribute(outline, "movedFrom", movedFrom);
    write_attribute(outline, "movedOn", movedOn);
    write_attribute(outline, "feedId", feedId);
    write_attribute(outline, "keep", keep);
    // Even blank: the node stays a saved search, marked, rather than turning into a folder.
    if (orvikSearch.is_set())
        outline.set_attr({"orvikSearch", orvikSearch.value()});
    for (const orvik::xml::attribute& kept : kept_attributes)
        outline.set_attr(kept);
}

feed_t feed_t::stored_copy() const {
    feed_t copy;
    copy.title = title;
    copy.description = description;
    copy.xmlUrl = xmlUrl;
    copy.state = state;
    copy.interval = interval;
    copy.user = user;
    copy.password = password;
    copy.expanded = expanded;
    copy.group = group;
    copy.count = count;
    copy.countUpdated = countUpdated;
    copy.dateModified = dateModified;
    copy.datePrevious = datePrevious;
    copy.ETag = ETag;
    copy.lastFailure = lastFailure;
    copy.lastFailureCode = lastFailureCode;
    copy.fileSuffix = fileSuffix;
    copy.lastModified = lastModified;
    copy.retryAfter = retryAfter;
    copy.lastSuccess = lastSuccess;
    copy.failures = failures;
    copy.failedAt = failedAt;
    copy.lastNewItem = lastNewItem;
    copy.goneSince = goneSince;
    copy.movedTo = movedTo;
    copy.movedSeen = movedSeen;
    copy.movedFirst = movedFirst;
    copy.movedFrom = movedFrom;
    copy.movedOn = movedOn;
    copy.feedId = feedId;
    copy.keep = keep;
    copy.orvikSearch = orvikSearch;
    copy.kept_attributes = kept_attributes;
    copy.stored_password_ = stored_password_;
    return copy;
}

// A clear-text password from an old file is protected at the first save; one that
// cannot be protected is left out rather than written in clear.
void feed_t::write_password(orvik::xml::node& outline, const secret_store& secrets) const {
    // While the stored text still stands for the password it is reused as it is; a changed
    // password is protected anew. An unset password writes nothing, even if a stored text is left.
    if (password.is_set() && secret_store::is_protected(stored_password_) &&
        secrets.keeps(stored_password_, password.value()))
        outline.set_attr({"password", stored_password_});
    else if (password.has_content())
        if (const auto protected_text = secrets.protect(password.value()))
            outline.set_attr({"password", *protected_text});
}

bool is_folder(const feed_t& record) {
    // An xmlUrl that is present but empty also makes a folder.
    return !record.xmlUrl.has_content();
}

bool is_saved_search(const feed_t& record) {
    return record.orvikSearch.is_set() && is_folder(record);
}

bool is_item_view(const feed_t& record) {
    return record.starred_view || is_saved_search(record);
}

bool is_paused(const feed_t& record) {
    return record.state == std::string("paused");
}

} // namespace orvik
