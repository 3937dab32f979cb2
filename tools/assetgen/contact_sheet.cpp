/*
 * Lays all generated pictures out on one sheet for checking by eye. The tiles that must join come
 * first as 3 x 3 blocks, then every picture follows once, so those tiles appear twice. A first
 * pass assigns each item a position on left-to-right shelves, which also settles the sheet's
 * height; only then is the canvas made and the pictures and labels drawn at the stored positions.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <string>

#include "font.h"

namespace {

constexpr int kSheetWidth = 1860;
constexpr int kGap = 10;
constexpr int kLabelHeight = 12;

// Squares of 8 pixels: x = 7, y = 0 gives 0 and the light grey, x = 8 gives 1 and the darker one.
Color Checker(int x, int y) { return ((x / 8 + y / 8) % 2) ? Rgb(150, 150, 156) : Rgb(176, 176, 182); }

// Nothing is blended: a pixel with any alpha above zero covers the checkerboard. The board is
// counted from the picture's own corner, so it looks the same wherever the picture lands.
void Place(Canvas& sheet, const Canvas& pic, int x, int y) {
    for (int py = 0; py < pic.height(); ++py)
        for (int px = 0; px < pic.width(); ++px) {
            const Color c = pic.Get(px, py);
            sheet.Set(x + px, y + py, c.a ? As565(c) : Checker(px, py));
        }
}

// Compares the whole path, so a tile moved into a folder would lose its 3 x 3 block.
bool Seamless(const std::string& path) {
    for (const char* name : {"grass.tif", "dirt.tif", "shore.tif", "water.tif", "road.tif", "deepwater.tif"})
        if (path == name) return true;
    return false;
}

struct Item {
    // Points into the caller's picture list, which must stay unchanged while the items are in use.
    const Canvas* canvas;
    std::string label;
    int repeat;  // 1, or 3 for a 3 x 3 tiling check
};

}  // namespace

// Keeps the top 5, 6 and 5 bits without stretching them back, so white 255, 255, 255 becomes 248,
// 252, 248. Alpha passes through.
Color As565(Color c) {
    return {static_cast<uint8_t>(c.r & 0xF8), static_cast<uint8_t>(c.g & 0xFC),
            static_cast<uint8_t>(c.b & 0xF8), c.a};
}

Canvas ContactSheet(const PictureList& pictures) {
    std::vector<Item> items;
    for (const Picture& p : pictures)
        if (Seamless(p.path)) items.push_back({&p.canvas, p.path + " 3x3", 3});
    for (const Picture& p : pictures) items.push_back({&p.canvas, p.path, 1});

    // Shelf packing, in the order the pictures were made so related ones stay together.
    struct Spot { int x, y; };
    std::vector<Spot> spots;
    int x = kGap, y = kGap, shelf = 0;
    for (const Item& item : items) {
        // A label takes 6 pixels per character and may be wider than its picture; reserving the
        // larger width keeps neighbouring labels apart.
        const int w = std::max(item.canvas->width() * item.repeat, static_cast<int>(item.label.size()) * 6);
        const int h = item.canvas->height() * item.repeat + kLabelHeight;
        if (x + w + kGap > kSheetWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        spots.push_back({x, y});
        x += w + kGap;
        // The tallest item decides where the next shelf starts.
        shelf = std::max(shelf, h);
    }
    Canvas sheet(kSheetWidth, y + shelf + kGap, Rgb(64, 64, 70));
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        for (int ty = 0; ty < item.repeat; ++ty)
            for (int tx = 0; tx < item.repeat; ++tx)
                Place(sheet, *item.canvas, spots[i].x + tx * item.canvas->width(),
                      spots[i].y + ty * item.canvas->height());
        // The 2 pixel gap and 9 glyph rows make 11, which fits the 12 reserved by kLabelHeight.
        DrawLabel(sheet, spots[i].x, spots[i].y + item.canvas->height() * item.repeat + 2, item.label,
                  Rgb(230, 230, 230));
    }
    return sheet;
}
