// Draws every picture the game loads and writes them as TIFF files under the images folder,
// plus a contact sheet (and, given the data folder, previews of both scenarios) for review.
//
//   assetgen <images dir> <contact sheet.png> [<data dir> <preview dir>]
//   assetgen --icons <dir>     (valdren-48.png, valdren-128.png, valdren-256.png)
//   assetgen --icon-source <file.cpp>   (the window icon as an array)
#include <cstdio>
#include <filesystem>
#include <string>

#include "art.h"
#include "contact_sheet.h"
#include "icons.h"
#include "map_preview.h"
#include "png_writer.h"
#include "tiff_writer.h"

namespace {

PictureList AllPictures() {
    PictureList pictures;
    AddTerrainPictures(pictures);
    AddInterfacePictures(pictures);
    AddFontPictures(pictures);
    AddEffectPictures(pictures);
    AddCharacterPictures(pictures);
    return pictures;
}

// The 48-pixel icon as C++ source, for the window icon the program carries in itself.
int WriteIconSource(const std::filesystem::path& file) {
    constexpr int kSize = 48;
    const Canvas icon = DrawIcon(AllPictures(), kSize);
    std::FILE* out = std::fopen(file.string().c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", file.string().c_str());
        return 1;
    }
    std::fprintf(out, "// Drawn by assetgen --icon-source.\n#include \"valdren_icon.h\"\n\n"
                      "const int kValdrenIconSize = %d;\nconst uint32_t kValdrenIcon[%d] = {\n",
                 kSize, kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Color c = icon.Get(x, y);
            std::fprintf(out, "0x%02X%02X%02X%02Xu,%s", c.a, c.r, c.g, c.b, x % 8 == 7 ? "\n" : " ");
        }
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}

int WriteIcons(const std::filesystem::path& dir) {
    const PictureList pictures = AllPictures();
    std::filesystem::create_directories(dir);
    for (int size : kIconSizes) {
        const std::filesystem::path file = dir / ("valdren-" + std::to_string(size) + ".png");
        if (!WritePng(file.string(), DrawIcon(pictures, size))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--icon-source") return WriteIconSource(argv[2]);
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: assetgen <images dir> <contact sheet.png> [<data dir> <preview dir>]\n"
                             "       assetgen --icons <dir>\n");
        return 2;
    }
    const std::filesystem::path images = argv[1];
    const PictureList pictures = AllPictures();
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
