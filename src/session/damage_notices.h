#pragma once
// What the user is told at start about the files the program keeps (feed list, saved
// links, settings) that were not read whole, and about the directories it writes to that
// cannot be written: the decision and the texts, for the window to show and orvik-tool to
// print.

#include <optional>
#include <string>
#include <vector>

namespace orvik {

class session;

// One windows-1251 text per kept file that was not read whole since the session opened
// it: what was read, and where its copy is or that none could be made (then the program
// does not save over it). Then one per directory that could not be written at start (the
// program's, the feeds', the pages'), saying why and what will not be kept. Empty when
// every file was read whole or was missing and every directory could be written.
std::vector<std::string> damage_notices(const session& program);

// The one of those texts about the read marks, or nothing when they were read whole: for a
// tool that reports the other files in its own words.
std::optional<std::string> read_marks_notice(const session& program);

} // namespace orvik
