#include "browse/news_row_look.h"

#include "view/rss2list.h"

namespace orvik {

news_row_look news_row_images(item_mark mark, bool starred) {
    switch (mark) {
    case item_mark::read:
        return {starred ? news_row_image::read_starred : news_row_image::read, false};
    case item_mark::fresh:
        return {starred ? news_row_image::new_starred : news_row_image::new_item, true};
    case item_mark::unread:
    case item_mark::unknown:
        break;
    }
    return {starred ? news_row_image::unread_starred : news_row_image::unread, true};
}

bool image_starred(int image) {
    return image == news_row_image::unread_starred || image == news_row_image::read_starred ||
           image == news_row_image::new_starred;
}

item_mark image_mark(int image) {
    switch (image) {
    case news_row_image::read:
    case news_row_image::read_starred:
        return item_mark::read;
    case news_row_image::new_item:
    case news_row_image::new_starred:
        return item_mark::fresh;
    default:
        return item_mark::unread;
    }
}

int with_mark(int image, item_mark mark) {
    return news_row_images(mark, image_starred(image)).image;
}

} // namespace orvik
