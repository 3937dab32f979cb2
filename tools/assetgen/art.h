// Each file adds the pictures of one family to the list, under the names the game loads.
#pragma once

#include "font.h"
#include "picture.h"

void AddTerrainPictures(PictureList& out);     // terrain.cpp: the six tiles and deepwater
void AddInterfacePictures(PictureList& out);   // interface.cpp: cursor, markers, menus, banners
void AddEffectPictures(PictureList& out);      // effects.cpp: slash and explosion frames
void AddCharacterPictures(PictureList& out);   // characters.cpp: every class on both sides
