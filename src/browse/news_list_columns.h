#pragma once
// The news list's columns as the settings choose them, at start and from the options.

#include "core/settings.h"
#include "platform/list_view.h"
#include "view/rss2list.h"

namespace orvik {

// "Заголовок" (kept as it is when the list has it already), then "Автор", "Тема" and "Дата"
// where visible, with their stored widths; the filler fills the same ones.
void set_news_list_columns(platform::list_view& list, rss2list& filler, const settings& values);

} // namespace orvik
