#include "browse/news_list_columns.h"

#include "content/ansi.h"
#include "content/texts.h"

namespace orvik {

namespace {

constexpr int title_width = 200;

} // namespace

void set_news_list_columns(platform::list_view& list, rss2list& filler, const settings& values) {
    filler.show_date = values.windows_news_list_columns_date_visible;
    filler.show_author = values.windows_news_list_columns_author_visible;
    filler.show_category = values.windows_news_list_columns_category_visible;
    const platform::list_column title =
        list.column_count() > 0
            ? list.column(0)
            : platform::list_column{tr_text("browse", "Заголовок"), title_width, true, 0, {}};
    list.clear_columns();
    list.add_column(title.caption, title.width, title.auto_size).tag = title.tag;
    if (filler.show_author)
        list.add_column(tr_text("browse", "Автор"), values.windows_news_list_columns_author_width);
    if (filler.show_category)
        list.add_column(tr_text("browse", "Тема"), values.windows_news_list_columns_category_width);
    if (filler.show_date)
        // Every date is written in this one form; its digits are as wide as any.
        list.add_column(tr_text("browse", "Дата"), values.windows_news_list_columns_date_width)
            .widest_text = "00.00.0000 00:00:00";
}

} // namespace orvik
