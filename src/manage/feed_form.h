#pragma once
// What the feed dialog shows and what the user typed into it, as plain data, and the
// dialog itself as an interface: the window shows a real one, the tests answer in its
// place. The fields live as long as the dialog, so that each command sets only what it
// needs, as the dialog is reused. All texts are windows-1251.

#include "items/retention_choice.h"

#include <optional>
#include <string>
#include <vector>

namespace orvik {

struct feed_form {
    std::string caption;
    // A new feed typed by the user: "Ok" looks its address up first (a site's page gives
    // the feeds it declares), where the dialog can.
    bool look_up = false;
    // A folder's properties: its name and the schedule of the feeds below it; the address,
    // description, folder and login are not shown.
    bool folder_only = false;
    // "Основные свойства"
    std::string address;
    bool address_enabled = true;
    std::string title;
    // The user typed the title (a key in its field): it stays the feed's name. A title
    // filled in from the address or a found link gives way to the channel's own.
    bool title_typed = false;
    std::string description;
    std::vector<std::string> folders; // an empty entry, then the folder titles in tree order
    std::string folder;
    // "Расписание": free texts, any number may be typed.
    bool auto_update = false;
    std::string days = "0";
    std::string hours = "0";
    std::string minutes = "0";
    std::string last_update; // starts as "неизвестно"
    // "Авторизация"
    std::string user;
    std::string password;
    // "Хранение": how long the feed's items are kept after they leave it.
    items::retention_fields keep;
};

class feed_dialog {
public:
    virtual ~feed_dialog() = default;
    // Shows the dialog modally over `fields`; true when the user confirmed, and the fields
    // then hold what was typed.
    virtual bool run(feed_form& fields) = 0;
};

// The title a changed address gives a title field the user did not type: the address's
// site name.
void address_edited(feed_form& fields);

// The address as the feed keeps it: an http or https address as typed (trimmed), a feed
// address as the http or https address it stands for, a bare host name ("example.com/rss")
// made https; "" stays "" (a folder). Nothing when the text is no web address, and
// `problem` then says why, for the dialog to show while it stays open.
std::optional<std::string> feed_address_of(const std::string& typed,
                                           std::string* problem = nullptr);

// The schedule as interval text: minutes/1440 + hours/24 + days, in the locale form;
// "0" when automatic update is off. Nothing when one of the three numbers cannot be
// read; `bad` then names it.
std::optional<std::string> interval_of(const feed_form& fields, std::string* bad = nullptr);
// Ticks and fills the three lists from a stored interval; unset, "0", empty or unreadable
// unticks the schedule.
void show_interval(feed_form& fields, const std::string& interval);

} // namespace orvik
