// The three pictures both command menus are drawn with.
#pragma once

#include "image.h"

void LoadMenuPictures(Image* background, Image* selection, Image* unavailable);

// Menu items are bands this tall, one below the other from the menu's top edge.
constexpr int MENU_ITEM_HEIGHT = 20;

// The item of a menu whose top-left corner is at (left, top) that lies under screen pixel
// (x, y), or -1. Items are as wide as the background picture (the bars the player sees).
int MenuItemAt(const Image& background, int left, int top, int x, int y);
