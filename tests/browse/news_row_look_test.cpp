#include "browse/news_row_look.h"
#include "view/rss2list.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(NewsRowLook, EachMarkHasItsImageWithAndWithoutAStarAndWhatIsUnreadIsBold) {
    struct row {
        item_mark mark;
        bool starred;
        int image;
        bool bold;
    };
    const row rows[] = {
        {item_mark::unread, false, news_row_image::unread, true},
        {item_mark::read, false, news_row_image::read, false},
        {item_mark::fresh, false, news_row_image::new_item, true},
        {item_mark::unknown, false, news_row_image::unread, true},
        {item_mark::unread, true, news_row_image::unread_starred, true},
        {item_mark::read, true, news_row_image::read_starred, false},
        {item_mark::fresh, true, news_row_image::new_starred, true},
        {item_mark::unknown, true, news_row_image::unread_starred, true},
    };
    for (const row& each : rows) {
        const news_row_look look = news_row_images(each.mark, each.starred);
        EXPECT_EQ(look.image, each.image) << static_cast<int>(each.mark) << each.starred;
        EXPECT_EQ(look.bold, each.bold) << static_cast<int>(each.mark) << each.starred;
        // The image tells both halves back, so a mark changes without losing the star.
        EXPECT_EQ(image_starred(look.image), each.starred) << look.image;
        if (each.mark != item_mark::unknown) {
            EXPECT_EQ(image_mark(look.image), each.mark) << look.image;
        }
        EXPECT_EQ(with_mark(look.image, item_mark::read),
                  each.starred ? news_row_image::read_starred : news_row_image::read);
    }
}

} // namespace
