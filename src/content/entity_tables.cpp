/*
 * Holds the tables that map entity names and code points to windows-1251 bytes, in a full set and
 * a reduced one for markup. The names are written out in byte order, while the numeric tables are
 * put together from code ranges at compile time. Static assertions check the order of each table,
 * because a binary search over an unsorted one would silently miss entries. The accessors return
 * views of these constant arrays, so nothing is built at run time and the spans stay valid
 * throughout.
 */
#include "content/entity_tables.h"

#include <algorithm>
#include <array>

namespace orvik {

namespace {

// Names of HTML entities with their windows-1251 characters. "nbsp" is a plain space
// and the arrows and the root sign, which windows-1251 lacks, are ASCII look-alikes.
constexpr named_entity full_names[] = {
    {"amp", '&'},       {"apos", '\''},     {"bdquo", '\x84'},  {"brvbar", '\xA6'},
    {"bull", '\x95'},   {"copy", '\xA9'},   {"curren", '\xA4'}, {"dagger", '\x86'},
    {"darr", 'v'},      {"deg", '\xB0'},    {"euro", '\x88'},   {"gt", '>'},
    {"harr", '-'},      {"hellip", '\x85'}, {"laquo", '\xAB'},  {"larr", '<'},
    {"ldquo", '\x93'},  {"lsaquo", '\x8B'}, {"lsquo", '\x91'},  {"lt", '<'},
    {"mdash", '\x97'},  {"micro", '\xB5'},  {"middot", '\xB7'}, {"nbsp", ' '},
    {"ndash", '\x96'},  {"not", '\xAC'},    {"para", '\xB6'},   {"permil", '\x89'},
    {"plusmn", '\xB1'}, {"quot", '"'},      {"radic", 'v'},     {"raquo", '\xBB'},
    {"rarr", '>'},      {"rdquo", '\x94'},  {"reg", '\xAE'},    {"rsaquo", '\x9B'},
    {"rsquo", '\x92'},  {"sbquo", '\x82'},  {"sect", '\xA7'},   {"shy", '\xAD'},
    {"trade", '\x99'},  {"uarr", '^'},
};

// A name left out here, such as "copy" or "trade", stays a reference in the page. New entries must
// go in at their sorted place.
constexpr named_entity markup_names[] = {
    {"amp", '&'},       {"apos", '\''},     {"gt", '>'},       {"harr", '-'},
    {"hellip", '\x85'}, {"laquo", '\xAB'},  {"larr", '<'},     {"ldquo", '\x93'},
    {"lsaquo", '\x8B'}, {"lsquo", '\x91'},  {"lt", '<'},       {"mdash", '\x97'},
    {"micro", '\xB5'},  {"middot", '\xB7'}, {"nbsp", ' '},     {"ndash", '\x96'},
    {"plusmn", '\xB1'}, {"quot", '"'},      {"raquo", '\xBB'}, {"rarr", '>'},
    {"rdquo", '\x94'},  {"rsaquo", '\x9B'}, {"rsquo", '\x92'}, {"sbquo", '\x82'},
    {"sect", '\xA7'},   {"shy", '\xAD'},
};

// Codes outside ASCII: Latin-1 signs windows-1251 shares, Cyrillic letters and typographic
// punctuation; 1110 (Ukrainian i) is written as its Russian look-alike. Codes of characters
// windows-1251 lacks (macron, yat, arrows, root) are not here: they stay references, which
// is how the program keeps such characters, and show as themselves.
constexpr numeric_entity full_other_codes[] = {
    {160, ' '},     {164, '\xA4'},  {166, '\xA6'},  {167, '\xA7'},  {169, '\xA9'},  {171, '\xAB'},
    {172, '\xAC'},  {173, '\xAD'},  {174, '\xAE'},  {176, '\xB0'},  {177, '\xB1'},  {181, '\xB5'},
    {182, '\xB6'},  {183, '\xB7'},  {187, '\xBB'},  {1025, '\xA8'}, {1105, '\xB8'}, {1110, 'i'},
    {8211, '\x96'}, {8212, '\x97'}, {8216, '\x91'}, {8217, '\x92'}, {8218, '\x82'}, {8220, '\x93'},
    {8221, '\x94'}, {8222, '\x84'}, {8224, '\x86'}, {8225, '\x87'}, {8226, '\x95'}, {8230, '\x85'},
    {8240, '\x89'}, {8249, '\x8B'}, {8250, '\x9B'}, {8364, '\x88'}, {8482, '\x99'},
};

// 95 printable ASCII codes, 64 Cyrillic letters and 35 other codes make 194. The array must be
// filled exactly, as an unused slot would hold code 0.
constexpr size_t full_numeric_count =
    (126 - 32 + 1) + (1103 - 1040 + 1) + std::size(full_other_codes);

constexpr std::array<numeric_entity, full_numeric_count> make_full_numeric() {
    std::array<numeric_entity, full_numeric_count> table{};
    size_t n = 0;
    for (unsigned code = 32; code <= 126; ++code)
        table[n++] = {code, static_cast<char>(code)};
    // The letters from А to я are contiguous both in Unicode and in windows-1251, so an offset is
    // enough: 1072 gives 0xC0 + 32 = 0xE0. Ё and ё lie outside this run and come from the list
    // above.
    for (unsigned code = 1040; code <= 1103; ++code)
        table[n++] = {code, static_cast<char>(0xC0 + (code - 1040))};
    for (const numeric_entity& entry : full_other_codes)
        table[n++] = entry;
    // The pieces are not in order when appended: 160 follows 1103, for example.
    std::sort(table.begin(), table.end(),
              [](const numeric_entity& a, const numeric_entity& b) { return a.code < b.code; });
    return table;
}

// ASCII punctuation only: digits and letters written as references stay references.
constexpr std::array<numeric_entity, 22> make_markup_numeric() {
    // 16 codes from 32 to 47 and 6 from 58 to 63. The loop adds them in ascending order, so no
    // sort is needed.
    std::array<numeric_entity, 22> table{};
    size_t n = 0;
    for (unsigned code = 32; code <= 63; ++code)
        if (code <= 47 || code >= 58)
            table[n++] = {code, static_cast<char>(code)};
    return table;
}

constexpr auto full_numeric = make_full_numeric();
constexpr auto markup_numeric = make_markup_numeric();

// Equal neighbours fail as well as misplaced ones, so a duplicate key stops the build instead of
// leaving one of its entries unused.
template <typename table_type, typename key_of>
constexpr bool strictly_sorted(const table_type& table, key_of key) {
    for (size_t i = 1; i < std::size(table); ++i)
        if (!(key(table[i - 1]) < key(table[i])))
            return false;
    return true;
}
constexpr auto name_key = [](const named_entity& e) { return e.name; };
constexpr auto code_key = [](const numeric_entity& e) { return e.code; };

// The counts are written out, so adding or removing an entry means changing the number here too.
static_assert(std::size(full_names) == 42 && strictly_sorted(full_names, name_key));
static_assert(std::size(markup_names) == 26 && strictly_sorted(markup_names, name_key));
static_assert(full_numeric.size() == 194 && strictly_sorted(full_numeric, code_key));
static_assert(strictly_sorted(markup_numeric, code_key));

} // namespace

// The span points at an array with static storage, so callers may keep it.
std::span<const named_entity> full_named_entities() {
    return full_names;
}
std::span<const numeric_entity> full_numeric_entities() {
    return full_numeric;
}
std::span<const named_entity> markup_named_entities() {
    return markup_names;
}
std::span<const numeric_entity> markup_numeric_entities() {
    return markup_numeric;
}

} // namespace orvik
