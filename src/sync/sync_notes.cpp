#include "sync/sync_notes.h"

#include "content/texts.h"
#include "core/files.h"
#include "sync/sync.h"
#include "sync/sync_files.h"

#include <mutex>
#include <sstream>

namespace orvik::sync {

namespace {

std::mutex notes_lock;

struct feed_note {
    std::string word;
    std::string address;
};

std::vector<feed_note> load_notes(const std::string& path) {
    std::vector<feed_note> out;
    std::istringstream lines(read_state_file(path, largest_queue_file).bytes);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || space + 1 >= line.size())
            continue;
        out.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return out;
}

bool save_notes(const std::string& path, const std::vector<feed_note>& notes) {
    std::string text;
    for (const feed_note& note : notes)
        text += note.word + " " + note.address + "\n";
    return replace_file(path, text);
}

} // namespace

bool note_feed(const std::string& path, const std::string& address, const std::string& word) {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::vector<feed_note> notes = load_notes(path);
    const std::string key = comparable_address(address);
    std::erase_if(notes,
                  [&](const feed_note& note) { return comparable_address(note.address) == key; });
    if (!word.empty())
        notes.push_back({word, address});
    return save_notes(path, notes);
}

int settle_deleted(ttrss_client& client, const std::string& path,
                   std::vector<server_feed>& server_feeds, const std::set<std::string>& local,
                   std::vector<std::string>& failures) {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::vector<feed_note> notes = load_notes(path);
    if (notes.empty())
        return 0;
    std::map<std::string, size_t> by_address;
    for (size_t i = 0; i < server_feeds.size(); ++i)
        by_address.emplace(comparable_address(server_feeds[i].address), i);
    int unsubscribed = 0;
    std::set<size_t> gone;
    std::vector<feed_note> kept;
    for (const feed_note& note : notes) {
        const std::string address = comparable_address(note.address);
        const auto found = by_address.find(address);
        if (local.contains(address) || found == by_address.end())
            continue;
        if (note.word == "unsubscribe") {
            try {
                client.unsubscribe(server_feeds[found->second].id);
                gone.insert(found->second);
                ++unsubscribed;
            } catch (const sync_error& error) {
                if (!error.answered())
                    throw;
                failures.push_back(tr_utf8(text_id("sync", "канал ")) + printable(note.address) +
                                   tr_utf8(text_id("sync", " не отписан: ")) + error.what());
                kept.push_back(note);
            }
        } else if (note.word == "keep") {
            kept.push_back(note);
        }
    }
    for (auto index = gone.rbegin(); index != gone.rend(); ++index)
        server_feeds.erase(server_feeds.begin() + static_cast<std::ptrdiff_t>(*index));
    check_saved(save_notes(path, kept));
    return unsubscribed;
}

std::map<std::string, std::string> notes_by_address(const std::string& path) {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::map<std::string, std::string> out;
    for (const feed_note& note : load_notes(path))
        out[comparable_address(note.address)] = note.word;
    return out;
}

} // namespace orvik::sync
