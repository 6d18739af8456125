#include "items/item_schema.h"

#include <sqlite3.h>

#include <iterator>
#include <string>

namespace orvik::items {

namespace {

// Migration N takes a file from version N to N + 1. Released entries never change; a new
// schema is a new entry.
constexpr const char* migrations[] = {
    // 1: feeds by their stable identity; items by feed and identity key, with the fields as
    // parsed and their statuses; position is the item's place in the last document that held
    // it. Dropped items keep their key so that a re-sent one is not new.
    R"sql(
CREATE TABLE feeds (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE items (
    feed INTEGER NOT NULL REFERENCES feeds(id) ON DELETE CASCADE,
    key INTEGER NOT NULL,
    identity TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    link TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    author TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT '',
    date TEXT NOT NULL DEFAULT '',
    enclosure TEXT NOT NULL DEFAULT '',
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    position INTEGER NOT NULL DEFAULT 0,
    in_document INTEGER NOT NULL DEFAULT 0,
    read INTEGER NOT NULL DEFAULT 0,
    fresh INTEGER NOT NULL DEFAULT 0,
    starred INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (feed, key)
);
CREATE TABLE dropped (
    feed INTEGER NOT NULL REFERENCES feeds(id) ON DELETE CASCADE,
    key INTEGER NOT NULL,
    read INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (feed, key)
) WITHOUT ROWID;
)sql",
    // 2: the sync server's article id of an item matched with one of its articles.
    R"sql(
ALTER TABLE items ADD COLUMN server_id INTEGER;
CREATE INDEX items_by_server_id ON items (feed, server_id) WHERE server_id IS NOT NULL;
)sql",
    // 3: the read marks file the store was last in step with (its identity on the disk), so
    // that a start need not read every mark back; any change to the marks removes it.
    R"sql(
CREATE TABLE marks_file (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    stamp TEXT NOT NULL
);
)sql",
    // 4: when each feed's document was last stored, which is when its items were last seen:
    // their rows are written when they change or leave it, not at each download.
    R"sql(
ALTER TABLE feeds ADD COLUMN seen INTEGER NOT NULL DEFAULT 0;
UPDATE feeds SET seen = coalesce((SELECT max(last_seen) FROM items WHERE items.feed = feeds.id
    AND items.in_document = 1), 0);
)sql",
    // 5: each feed's kept items by their read mark: their counts, which a start takes for
    // every feed, are read from it alone, never from the items' texts. Only kept items are
    // in it: a document's new items cost it nothing.
    R"sql(
CREATE INDEX kept_items ON items (feed, in_document, read) WHERE in_document = 0;
)sql",
    // 6: the search index over every item's title, description, author and category, in
    // UTF-8 without markup (index_text); it reads the texts through a view of the items and
    // keeps no copy of them. It holds the items up to the row in item_index_mark; of those,
    // the words of items changed or deleted are noted in item_index_pending by triggers, in
    // the write's transaction, for the index to forget (see search_index.h). The items there
    // lie beyond the mark: the index takes them in on its thread, not holding up the
    // start. A search of new items only finds them by the index of the fresh ones.
    R"sql(
CREATE VIEW item_words AS SELECT rowid AS id, index_text(title) AS title,
    index_text(description) AS description, index_text(author) AS author,
    index_text(category) AS category FROM items;
CREATE VIRTUAL TABLE item_index USING fts5(title, description, author, category,
    content = 'item_words', content_rowid = 'id',
    tokenize = 'unicode61 remove_diacritics 2');
CREATE TABLE item_index_mark (mark INTEGER NOT NULL);
CREATE TABLE item_index_pending (
    seq INTEGER PRIMARY KEY,
    row INTEGER NOT NULL,
    removed INTEGER NOT NULL,
    title TEXT, description TEXT, author TEXT, category TEXT
);
CREATE INDEX item_index_pending_rows ON item_index_pending (row, seq);
CREATE TRIGGER item_index_removed AFTER DELETE ON items
WHEN old.rowid <= (SELECT mark FROM item_index_mark) BEGIN
    INSERT INTO item_index_pending (row, removed, title, description, author, category) VALUES
        (old.rowid, 1, index_text(old.title), index_text(old.description),
        index_text(old.author), index_text(old.category));
END;
CREATE TRIGGER item_index_changed AFTER UPDATE OF title, description, author, category ON items
WHEN old.rowid <= (SELECT mark FROM item_index_mark) AND (old.title IS NOT new.title
    OR old.description IS NOT new.description OR old.author IS NOT new.author
    OR old.category IS NOT new.category) BEGIN
    INSERT INTO item_index_pending (row, removed, title, description, author, category) VALUES
        (old.rowid, 1, index_text(old.title), index_text(old.description),
        index_text(old.author), index_text(old.category));
    INSERT INTO item_index_pending (row, removed) VALUES (new.rowid, 0);
END;
INSERT INTO item_index_mark (mark) VALUES (0);
CREATE INDEX items_fresh ON items (feed) WHERE fresh = 1;
)sql",
    // 7: the starred items found without reading every item: the starred view's node counts
    // them after every read mark.
    R"sql(
CREATE INDEX items_starred ON items(last_seen) WHERE starred = 1;
)sql",
    // 8: the unread items' rows in order, apart from their texts: a saved search's unread
    // count looks each match up there, in a few pages, rather than in the items.
    R"sql(
CREATE INDEX items_unread ON items(read) WHERE read = 0;
)sql",
    // 9: the search index merges its segments only when told (search_index.h): a search
    // taking in the last batch itself pays for that batch alone.
    R"sql(
INSERT INTO item_index (item_index, rank) VALUES ('automerge', 0);
)sql",
};

} // namespace

int current_schema_version() {
    return static_cast<int>(std::size(migrations));
}

std::optional<int> schema_version(database& db) {
    statement version(db, "PRAGMA user_version");
    if (!version || !version.step())
        return std::nullopt;
    return static_cast<int>(version.integer(0));
}

int migrate(database& db, int from_version) {
    return migrate(db, from_version, current_schema_version());
}

int migrate(database& db, int from_version, int to_version) {
    transaction change(db);
    if (!change.began())
        return db.error_code();
    for (int version = from_version; version < to_version; ++version)
        if (const int result = db.exec(migrations[version]); result != SQLITE_OK)
            return result;
    const std::string set_version = "PRAGMA user_version = " + std::to_string(to_version);
    if (const int result = db.exec(set_version.c_str()); result != SQLITE_OK)
        return result;
    return change.commit();
}

} // namespace orvik::items
