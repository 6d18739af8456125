#pragma once
// How the news list draws a row, derived from the item's read mark and star and nothing
// else: the image (unread, read or new, each with a star when starred) and whether the row
// is bold (whatever is not read yet).

#include "reading/read_state.h"

namespace orvik {

struct news_row_look {
    int image;
    bool bold;
};

// unread 0, read 1, new 2; starred 3, 4, 5. An unknown mark is shown unread.
news_row_look news_row_images(item_mark mark, bool starred);

// What a row's image says, for changing one half and keeping the other.
bool image_starred(int image);
item_mark image_mark(int image);
// The image of `image`'s star with another mark.
int with_mark(int image, item_mark mark);

} // namespace orvik
