#include "menu_pictures.h"

#include "tiff_loader.h"

void LoadMenuPictures(Image* background, Image* selection, Image* unavailable) {
    TiffLoader loader;
    loader.Load("images\\menu_bg.tif", background, DRAW_SOLID);
    loader.Load("images\\menu_sel.tif", selection, DRAW_SOLID);
    loader.Load("images\\menu_na.tif", unavailable, DRAW_SOLID);
}

int MenuItemAt(const Image& background, int left, int top, int x, int y) {
    // Without its picture a menu still shows its texts; the generated pictures are 120 wide.
    const int width = background.width > 0 ? background.width : 120;
    if (x < left || x >= left + width || y < top) return -1;
    const int item = (y - top) / MENU_ITEM_HEIGHT;
    return item < 4 ? item : -1;
}
