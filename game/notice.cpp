/*
 * Stores one text for the top and one for the bottom of the picture and paints those that are not
 * empty, each centred on its own black band. TimedNotice works on top of this through SetNotice
 * and NoticeText: it borrows the bottom text and counts shown frames until it gives it back.
 */
#include "notice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bitmap_font.h"
#include "board.h"
#include "windx.h"

namespace {

// The 10 extra rows are split by the top + 5 in DrawNotices: five above the line, five below.
constexpr int kBandHeight = LINE_HEIGHT + 10;

struct Notices {
    std::string text[2];
    BitmapFont font;
    bool fontLoaded = false;
};

Notices& TheNotices() {
    static Notices notices;
    return notices;
}

}  // namespace

void ClearRows(int top, int bottom) {
    for (int y = top < 0 ? 0 : top; y < bottom && y < Tavrik.height; ++y) {
        // Rows are addressed in bytes because the pitch may be larger than the visible width.
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(Tavrik.frame) +
                                                static_cast<ptrdiff_t>(y) * Tavrik.pitchBytes);
        std::memset(row, 0, static_cast<size_t>(Tavrik.width) * sizeof(uint16_t));
    }
}

void SetNotice(NoticePlace place, const std::string& text) {
    TheNotices().text[place == NoticePlace::Top ? 0 : 1] = text;
}

const std::string& NoticeText(NoticePlace place) {
    return TheNotices().text[place == NoticePlace::Top ? 0 : 1];
}

void ClearNotices() {
    Notices& n = TheNotices();
    n.text[0].clear();
    n.text[1].clear();
    // The timer goes with the texts, so an old countdown cannot act on a later line with the same
    // words.
    TheTimedNotice() = TimedNotice{};
}

void DrawNotices() {
    Notices& n = TheNotices();
    if (n.text[0].empty() && n.text[1].empty()) return;
    if (!Tavrik.frame) return;
    // The font is loaded only once a notice is shown, so a plain match reads no more pictures.
    if (!n.fontLoaded) {
        n.font.Load();
        n.fontLoaded = true;
    }
    for (int i = 0; i < 2; ++i) {
        if (n.text[i].empty()) continue;
        const int top = i == 0 ? 0 : SCREEN_SIZE - kBandHeight;
        ClearRows(top, top + kBandHeight);
        const int width = static_cast<int>(n.text[i].size()) * GLYPH_ADVANCE;
        // Text too wide for the screen starts at 0, keeping its beginning visible.
        const int x = width < SCREEN_SIZE ? (SCREEN_SIZE - width) / 2 : 0;
        n.font.DrawText(n.text[i].c_str(), x, top + 5, SCREEN_SIZE);
    }
}

TimedNotice& TheTimedNotice() {
    static TimedNotice notice;
    return notice;
}

void TimedNotice::Show(const std::string& text) {
    const std::string& showing = NoticeText(NoticePlace::Bottom);
    // If B follows A while A still shows, before_ keeps what preceded A, so A does not come back
    // when B ends.
    if (frames_ == 0 || showing != text_) before_ = showing;
    text_ = text;
    SetNotice(NoticePlace::Bottom, text_);
    frames_ = kFrames;
}

void TimedNotice::AfterShownFrame() {
    if (frames_ == 0 || --frames_ > 0) return;
    if (NoticeText(NoticePlace::Bottom) == text_) SetNotice(NoticePlace::Bottom, before_);
}
