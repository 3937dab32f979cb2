// The three pictures both command menus are drawn with.
#pragma once

#include "image.h"

void LoadMenuPictures(Image* background, Image* selection, Image* unavailable);
