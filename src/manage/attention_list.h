#pragma once
// The feeds that need the user's attention: failing, gone, moved or silent, each with the
// reason and when it last worked, and what the user can do with a choice of them. Main
// thread only.

#include "content/date_time.h"
#include "platform/tree_view.h"

#include <functional>
#include <string>
#include <vector>

namespace orvik {

struct attention_row {
    platform::tree_node* node = nullptr;
    std::string title;        // decoded, windows-1251
    std::string reason;       // attention_reason
    std::string last_success; // the list's date text, "" when it never worked
};

// The feeds of the tree that need attention at `now`, in tree order.
std::vector<attention_row> feeds_needing_attention(const platform::tree_view& tree, date_time now);

// What the view does with the rows chosen in it.
struct attention_actions {
    // Deletes the nodes (asking first, as the tree's delete does).
    std::function<void(const std::vector<platform::tree_node*>&)> remove;
    // Asks each feed once more, gone ones included.
    std::function<void(const std::vector<platform::tree_node*>&)> ask_again;
    // The node's properties.
    std::function<void(platform::tree_node&)> open_properties;
};

// The view as the window shows it: it lists the rows `rows` gives, runs the actions on a
// choice of them and lists the rows again after each.
class attention_view {
public:
    virtual ~attention_view() = default;
    virtual void show(const std::function<std::vector<attention_row>()>& rows,
                      const attention_actions& actions) = 0;
};

} // namespace orvik
