#include "sync/sync_stars.h"

#include "content/texts.h"

#include <set>

namespace orvik::sync {

const items::item_store::item_flags* local_stars::flags(const local_item& item) const {
    auto feed = by_feed_.find(*item.feed);
    if (feed == by_feed_.end())
        feed = by_feed_.emplace(*item.feed, items_.flags(*item.feed)).first;
    const auto found = feed->second.find(item.key);
    return found == feed->second.end() ? nullptr : &found->second;
}

std::optional<bool> local_stars::of(const local_item& item) const {
    if (const auto* known = flags(item))
        return known->starred;
    return std::nullopt;
}

std::optional<bool> local_stars::read(const local_item& item) const {
    if (const auto* known = flags(item))
        return known->read;
    return std::nullopt;
}

void queue_star_changes(server_state& state, mark_queue& queue, matcher& match,
                        const local_stars& stars) {
    match.learn_feeds(state);
    std::vector<queued_mark> changed;
    for (auto& [id, each] : state.articles) {
        if (each.agreed_star < 0)
            continue;
        const auto item = match.find(id, each);
        if (!item)
            continue;
        const auto starred = stars.of(*item);
        if (starred && *starred != (each.agreed_star == 1)) {
            changed.push_back({id, *starred});
            each.agreed_star = *starred ? 1 : 0;
        }
    }
    enqueue(queue.stars_pending, changed);
}

void sync_stars(star_sync& sync, const walk& starred) {
    server_state& state = sync.saved.state;
    mark_queue& queue = sync.saved.queue;
    if (!starred.whole) {
        // Seen whole or not at all: a part would unstar the rest.
        sync.result.failures.push_back(
            tr_utf8(text_id("sync", "звёздочки сервера не получены: их слишком много")));
        return;
    }
    // Starred: listed in the view and said to be so; a server that says otherwise of an
    // article it lists leaves it unstarred.
    std::set<std::int64_t> marked;
    for (const headline& each : starred.articles) {
        if (!each.marked)
            continue;
        marked.insert(each.id);
        if (!state.articles.contains(each.id)) {
            article& kept = state.articles[each.id];
            kept.feed = each.feed;
            kept.unread = each.unread;
            kept.link = each.link;
            kept.title = each.title;
            kept.updated = each.updated;
        }
    }
    for (auto& [id, each] : state.articles)
        each.marked = marked.contains(id);

    // Stars sent at the last sync and not applied wait for the next one; until then the
    // server's state is taken as ours, so that they are not reverted.
    std::vector<queued_mark> unapplied;
    for (const queued_mark& mark : queue.stars_sent)
        if (const auto found = state.articles.find(mark.id);
            found != state.articles.end() && found->second.marked != mark.read) {
            unapplied.push_back(mark);
            found->second.marked = mark.read;
        }
    queue.stars_sent.clear();
    for (const queued_mark& mark : queue.stars_pending)
        if (const auto found = state.articles.find(mark.id); found != state.articles.end())
            found->second.marked = mark.read;

    std::vector<queued_mark> to_send;
    for (auto& [id, each] : state.articles) {
        if (each.agreed_star >= 0 && each.marked == (each.agreed_star == 1))
            continue;
        const auto item = sync.match.find(id, each);
        if (!item)
            continue;
        const auto local = sync.stars.of(*item);
        if (!local)
            continue;
        bool agreed = each.marked;
        if (each.agreed_star < 0)
            agreed = *local || each.marked;
        else if (sync.saved.queue_lost)
            agreed = *local;
        if (agreed && !each.marked)
            to_send.push_back({id, true});
        else if (!agreed && each.marked)
            to_send.push_back({id, false});
        // Taken only while the item still has the star this sync read: one the user changed
        // meanwhile is newer and goes to the server next time.
        if (agreed != *local && sync.items.starred(*item->feed, item->key) == *local &&
            sync.items.set_starred(*item->feed, item->key, agreed)) {
            ++sync.result.marks_taken;
            sync.result.stars_taken.push_back({*item->feed, item->key, agreed});
        }
        each.agreed_star = agreed ? 1 : 0;
    }
    enqueue(queue.stars_pending, to_send);

    check_saved(sync.saved.save_queue());
    size_t done = 0;
    while (done < queue.stars_pending.size()) {
        const bool star = queue.stars_pending[done].read;
        std::vector<std::int64_t> ids;
        const size_t run = run_of_marks(queue.stars_pending, done, ids);
        sync.client.set_marked(ids, star);
        for (std::int64_t id : ids)
            if (const auto found = state.articles.find(id); found != state.articles.end())
                found->second.marked = star;
        queue.stars_sent.insert(queue.stars_sent.end(), queue.stars_pending.begin() + done,
                                queue.stars_pending.begin() + run);
        done = run;
    }
    sync.result.marks_sent += static_cast<int>(done);
    queue.stars_pending.clear();
    enqueue(queue.stars_pending, unapplied);
    if (!unapplied.empty())
        sync.result.notices.push_back(
            tr_utf8(text_id("sync", "Сервер принял, но не применил звёздочки: ")) +
            std::to_string(unapplied.size()) +
            tr_utf8(text_id("sync", "; они будут отправлены при следующей синхронизации.")));
    check_saved(sync.saved.save_queue());
}

} // namespace orvik::sync
