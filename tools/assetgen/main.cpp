// Draws every picture the game loads and writes them as TIFF files under the images folder,
// plus a contact sheet (and, given the data folder, previews of both scenarios) for review.
//
//   assetgen <images dir> <contact sheet.png> [<data dir> <preview dir>]
#include <cstdio>
#include <filesystem>

#include "art.h"
#include "contact_sheet.h"
#include "map_preview.h"
#include "png_writer.h"
#include "tiff_writer.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: assetgen <images dir> <contact sheet.png> [<data dir> <preview dir>]\n");
        return 2;
    }
    const std::filesystem::path images = argv[1];
    PictureList pictures;
    AddTerrainPictures(pictures);
    AddInterfacePictures(pictures);
    AddFontPictures(pictures);
    AddEffectPictures(pictures);
    AddCharacterPictures(pictures);

    for (const Picture& p : pictures) {
        const std::filesystem::path file = images / p.path;
        std::filesystem::create_directories(file.parent_path());
        if (!WriteFile(file.string(), EncodeTiff(p.canvas, p.alpha))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    if (!WritePng(argv[2], ContactSheet(pictures))) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 5 && !WriteScenarioPreviews(pictures, argv[3], argv[4])) return 1;
    std::printf("assetgen: %zu pictures written to %s\n", pictures.size(), images.string().c_str());
    return 0;
}
