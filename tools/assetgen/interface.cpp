#include "art.h"
void AddInterfacePictures(PictureList&) {}
