#include "feeds/feed.h"

#include "content/entities.h"
#include "core/secret_store.h"
#include "feeds/feed_status.h"
#include "feeds/interval.h"

namespace orvik {

namespace {

void read_attribute(const orvik::xml::node& element, std::string_view name,
                    nullable_string& field) {
    const auto found = element.find_attribute(name);
    if (found != element.attributes_end())
        field = found->value;
}

void write_attribute(orvik::xml::node& element, const char* name, const nullable_string& field) {
    if (field.has_content())
        element.set_attr({name, field.value()});
}

// A number is written in the locale form whatever form it was read in; other text stays.
nullable_string interval_for_file(const nullable_string& interval) {
    if (!interval.has_content())
        return interval;
    const auto days = read_interval(interval.value());
    return days ? nullable_string(format_interval(*days)) : interval;
}

// Every attribute read or written by name below, and "type", which the list writes itself.
bool is_own_attribute(std::string_view name) {
    static constexpr std::string_view own[] = {"title",        "text",         "xmlUrl",
                                               "description",  "state",        "interval",
                                               "count",        "countUpdated", "dateModified",
                                               "datePrevious", "user",         "password",
                                               "expanded",     "group",        "ETag",
                                               "lastFailure",  "fileSuffix",   "lastModified",
                                               "retryAfter",   "type",         "lastFailureCode",
                                               "lastSuccess",  "failures",     "failedAt",
                                               "lastNewItem",  "goneSince",    "movedTo",
                                               "movedSeen",    "movedFirst",   "movedFrom",
                                               "movedOn",      "feedId",       "keep",
                                               "orvikSearch"};
    for (const std::string_view one : own)
        if (name == one)
            return true;
    return false;
}

} // namespace

feed_t::feed_t(const orvik::xml::node& outline, const secret_store& secrets) {
    read(outline, secrets);
}

void feed_t::read(const orvik::xml::node& outline, const secret_store& secrets) {
    read_attribute(outline, "title", title);
    if (!title.is_set())
        read_attribute(outline, "text", title);
    read_attribute(outline, "xmlUrl", xmlUrl);
    read_attribute(outline, "description", description);
    read_attribute(outline, "state", state);
    read_attribute(outline, "interval", interval);
    read_attribute(outline, "count", count);
    read_attribute(outline, "countUpdated", countUpdated);
    read_attribute(outline, "dateModified", dateModified);
    read_attribute(outline, "datePrevious", datePrevious);
    read_attribute(outline, "user", user);
    read_attribute(outline, "password", password);
    read_attribute(outline, "expanded", expanded);
    read_attribute(outline, "group", group);
    read_attribute(outline, "ETag", ETag);
    read_attribute(outline, "lastFailure", lastFailure);
    read_attribute(outline, "lastFailureCode", lastFailureCode);
    read_attribute(outline, "fileSuffix", fileSuffix);
    read_attribute(outline, "lastModified", lastModified);
    read_attribute(outline, "retryAfter", retryAfter);
    read_attribute(outline, "lastSuccess", lastSuccess);
    read_attribute(outline, "failures", failures);
    read_attribute(outline, "failedAt", failedAt);
    read_attribute(outline, "lastNewItem", lastNewItem);
    read_attribute(outline, "goneSince", goneSince);
    read_attribute(outline, "movedTo", movedTo);
    read_attribute(outline, "movedSeen", movedSeen);
    read_attribute(outline, "movedFirst", movedFirst);
    read_attribute(outline, "movedFrom", movedFrom);
    read_attribute(outline, "movedOn", movedOn);
    read_attribute(outline, "feedId", feedId);
    read_attribute(outline, "keep", keep);
    read_attribute(outline, "orvikSearch", orvikSearch);
    kept_attributes.clear();
    // A prefixed name needs the namespace its own file declared, which the list does not
    // keep.
    for (auto at = outline.attributes_begin(); at != outline.attributes_end(); ++at)
        if (!is_own_attribute(at->name) && at->name.find(':') == std::string::npos)
            kept_attributes.push_back(*at);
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
    if (password.is_set() && secret_store::is_protected(stored_password_) &&
        secrets.keeps(stored_password_, password.value()))
        outline.set_attr({"password", stored_password_});
    else if (password.has_content())
        if (const auto protected_text = secrets.protect(password.value()))
            outline.set_attr({"password", *protected_text});
}

bool is_folder(const feed_t& record) {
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
