#include "art.h"
void AddEffectPictures(PictureList&) {}
