#include "map_preview.h"
bool WriteScenarioPreviews(const PictureList&, const std::string&, const std::string&) { return true; }
