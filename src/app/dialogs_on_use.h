#pragma once
// Stand-ins the workspace asks through for dialogs the window makes only when first asked:
// few starts open them, and the first sight of the window need not wait for them.

#include "app/feed_form.h"
#include "app/options_form.h"

#include <functional>
#include <utility>

namespace orvik {

class feed_dialog_on_use final : public feed_dialog {
public:
    explicit feed_dialog_on_use(std::function<TFeedForm*()> dialog) : dialog_(std::move(dialog)) {}
    bool run(feed_form& fields) override { return dialog_()->run(fields); }

private:
    std::function<TFeedForm*()> dialog_;
};

class options_dialog_on_use final : public options_dialog {
public:
    explicit options_dialog_on_use(std::function<TOptionsForm*()> dialog)
        : dialog_(std::move(dialog)) {}
    bool run(option_values& fields, const check& accept) override {
        return dialog_()->run(fields, accept);
    }

private:
    std::function<TOptionsForm*()> dialog_;
};

} // namespace orvik
