#include "menu_pictures.h"

#include "tiff_loader.h"

void LoadMenuPictures(Image* background, Image* selection, Image* unavailable) {
    TiffLoader loader;
    loader.Load("images\\menu_bg.tif", background, DRAW_SOLID);
    loader.Load("images\\menu_sel.tif", selection, DRAW_SOLID);
    loader.Load("images\\menu_na.tif", unavailable, DRAW_SOLID);
}
