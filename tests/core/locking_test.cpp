/*
 * Tests the shared pointers and locks that threads use to pass objects around. The pointers are
 * checked through a probe that writes its name into a log when destroyed, so one log entry means
 * one deletion. The locks are checked from a second thread with try_enter, because a
 * critical_section lets its owner in again. An sh_lock_ptr only shares an object between threads;
 * a proxy_lock_ptr built from it holds the object's lock while it lives, and guarded access goes
 * through that proxy.
 */
#include "core/locking.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvik::auto_lock;
using orvik::auto_setter;
using orvik::critical_section;
using orvik::lock_ref;
using orvik::proxy_lock_ptr;
using orvik::self_locking;
using orvik::sh_lock_ptr;
using orvik::sh_ptr;

// Records its destruction into a shared log, through a virtual destructor.
struct base_probe {
    explicit base_probe(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}
    virtual ~base_probe() { log_.push_back(name_); }
    std::vector<std::string>& log_;
    std::string name_;
};
struct derived_probe : base_probe {
    using base_probe::base_probe;
    ~derived_probe() override { log_.push_back("derived " + name_); }
};

TEST(sh_ptr, copies_share_the_object_and_the_last_release_deletes_it_once) {
    std::vector<std::string> log;
    {
        // Held by its base type, so the virtual destructor must run the derived part first: the
        // log ends as "derived a", "a".
        sh_ptr<base_probe> first(new derived_probe(log, "a"));
        {
            sh_ptr<base_probe> second(first);
            sh_ptr<base_probe> third;
            third = second;
            EXPECT_EQ(first.get(), third.get());
            EXPECT_EQ(first.use_count(), 3);
        }
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"derived a", "a"}));
}

// Two null pointers each count themselves alone, so giving one an object leaves the other null;
// assigning null to the copy then deletes its object.
TEST(sh_ptr, a_copy_of_a_null_pointer_is_not_linked_to_the_original) {
    std::vector<std::string> log;
    sh_ptr<base_probe> null_one;
    sh_ptr<base_probe> copy(null_one);
    EXPECT_EQ(null_one.use_count(), 1);
    EXPECT_EQ(copy.use_count(), 1);
    copy = new base_probe(log, "b");
    EXPECT_FALSE(null_one);
    EXPECT_EQ(copy.use_count(), 1);
    copy = null_one;
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(copy);
}

TEST(sh_ptr, assigning_the_held_pointer_keeps_it_and_another_releases_the_old_first) {
    std::vector<std::string> log;
    sh_ptr<base_probe> p(new base_probe(log, "old"));
    base_probe* held = p.get();
    // Assigning the pointer already held must neither delete the object nor count it twice: the
    // log stays empty and the count stays 1.
    p = held;
    p = p;
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(p.use_count(), 1);
    p = new base_probe(log, "new");
    EXPECT_EQ(log, (std::vector<std::string>{"old"}));
}

TEST(sh_lock_ptr, the_last_copy_on_any_thread_deletes_the_object_once) {
    std::vector<std::string> log;
    {
        sh_lock_ptr<base_probe> shared(new base_probe(log, "s"));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([copy = shared] {
                for (int i = 0; i < 1000; ++i) {
                    sh_lock_ptr<base_probe> again(copy);
                    sh_lock_ptr<base_probe> assigned;
                    assigned = again;
                }
            });
        for (auto& thread : threads)
            thread.join();
        // Each of the 4 * 1000 loop passes makes two more handles; the count is back to 1 only
        // when all of them, and each thread's own copy, have been released exactly once.
        EXPECT_EQ(shared.use_count(), 1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"s"}));
}

TEST(proxy_lock_ptr, writers_on_several_threads_never_overlap) {
    struct counter {
        // A plain long, so two writers at once could lose an increment and the sum would fall
        // short of 4 * 10000 = 40000.
        long value = 0;
    };
    sh_lock_ptr<counter> shared(new counter);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy = shared] {
            for (int i = 0; i < 10000; ++i) {
                proxy_lock_ptr<counter> locked(copy);
                ++locked->value;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.get()->value, 40000);
}

TEST(critical_section, the_owning_thread_may_enter_again_while_others_wait) {
    critical_section section;
    auto_lock outer(section);
    { auto_lock inner(section); }
    // Starts as true, so a thread that did not make the call would fail the test.
    bool other_entered = true;
    std::thread([&] { other_entered = section.try_enter(); }).join();
    EXPECT_FALSE(other_entered);
}

TEST(critical_section, leaving_lets_another_thread_in) {
    critical_section section;
    { auto_lock held(section); }
    bool other_entered = false;
    std::thread([&] {
        other_entered = section.try_enter();
        if (other_entered)
            section.leave();
    }).join();
    EXPECT_TRUE(other_entered);
}

struct guarded_list : self_locking<guarded_list> {
    int items = 0;
};

// Whether another thread can enter `section` right now.
bool free_for_others(critical_section& section) {
    // The question is put from a new thread since the caller may own the section and would be let
    // in again; a successful try is undone at once, so asking leaves the section as it was.
    bool entered = false;
    std::thread([&] {
        entered = section.try_enter();
        if (entered)
            section.leave();
    }).join();
    return entered;
}

TEST(self_locking, a_proxy_takes_the_outside_lock_when_one_is_set_else_the_own_one) {
    guarded_list list;
    critical_section outside;
    {
        proxy_lock_ptr<guarded_list> locked(list);
        EXPECT_EQ(locked.get(), &list);
        EXPECT_FALSE(free_for_others(list.active_lock()));
        EXPECT_TRUE(free_for_others(outside));
    }
    // Set while no proxy is alive: the next proxy locks the outside section instead of the list's
    // own.
    list.set_outside_lock(&outside);
    {
        proxy_lock_ptr<guarded_list> locked(list);
        EXPECT_FALSE(free_for_others(outside));
    }
    EXPECT_TRUE(free_for_others(outside));
}

TEST(self_locking, a_copy_has_a_lock_of_its_own) {
    guarded_list original;
    guarded_list copy(original);
    proxy_lock_ptr<guarded_list> locked(original);
    EXPECT_NE(&copy.active_lock(), &original.active_lock());
    EXPECT_TRUE(free_for_others(copy.active_lock()));
}

TEST(lock_ref, proxies_and_auto_locks_made_from_it_hold_its_lock) {
    int value = 1;
    critical_section section;
    // An int carries no lock of its own, so the ref names the section that guards it.
    const lock_ref<int> ref(value, section);
    {
        proxy_lock_ptr<int> locked(ref);
        EXPECT_EQ(*locked, 1);
        EXPECT_FALSE(free_for_others(section));
    }
    {
        auto_lock held(ref);
        EXPECT_FALSE(free_for_others(section));
    }
    EXPECT_TRUE(free_for_others(section));
}

TEST(auto_setter, sets_the_entry_value_now_and_the_exit_value_at_scope_end) {
    bool busy = false;
    {
        auto_setter<bool> setter(busy, true, false);
        EXPECT_TRUE(busy);
        busy = true;
    }
    EXPECT_FALSE(busy);
}

} // namespace
