#pragma once
// The item store's tables and their numbered migrations. The file's user_version is the
// number of migrations applied; a file with a higher one was written by a newer program.

#include "items/sqlite_handles.h"

namespace orvik::items {

// The schema this program writes.
int current_schema_version();
// The file's schema version (0: a new, empty file); nothing when it cannot be read.
std::optional<int> schema_version(database& db);
// Applies the migrations from the file's version up to the current one in one transaction;
// the SQLite result code (0 when it worked). Never called on a newer file.
int migrate(database& db, int from_version);
// The same up to `to_version` only: a file as an earlier program wrote it.
int migrate(database& db, int from_version, int to_version);

} // namespace orvik::items
