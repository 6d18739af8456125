#pragma once
// The user's notes about feeds, one "<word> <address>" a line: the feeds deleted from the
// list ("unsubscribe" on the server, or "keep" there without adding back; sync-deleted.txt),
// and the answers about feeds the server dropped ("local": keep here only, "resubscribe";
// sync-dropped.txt). One writer at a time in the program: the window notes while a sync may
// be running.

#include "sync/ttrss_client.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvik::sync {

// Replaces the note of the address with `word` ("" removes it); false when not written.
bool note_feed(const std::string& path, const std::string& address, const std::string& word);

// The words by comparable address.
std::map<std::string, std::string> notes_by_address(const std::string& path);

// The server's feeds the user deleted from the list: unsubscribed when they said so, left out
// of `server_feeds` either way. Notes of feeds no longer on the server, or back in the list
// (`local`), are dropped. An unsubscription the server refuses joins `failures`. Returns how
// many were unsubscribed.
int settle_deleted(ttrss_client& client, const std::string& path,
                   std::vector<server_feed>& server_feeds, const std::set<std::string>& local,
                   std::vector<std::string>& failures);

} // namespace orvik::sync
