// Lines the program shows over the picture that are not part of the match: a replay's banner,
// the network match's waiting line, a record that cannot be written. They are drawn after the
// scene on a black band with the game's font, and are no part of the game's state: the
// match plays the same with or without them. Without any notice nothing is drawn, so the
// frames of a plain match are unchanged.
#pragma once

#include <string>

enum class NoticePlace { Top, Bottom };

// Shows text at the place until it is cleared or replaced (an empty text clears it).
void SetNotice(NoticePlace place, const std::string& text);
const std::string& NoticeText(NoticePlace place);
void ClearNotices();

// Draws the notices into the locked back buffer.
void DrawNotices();
// Blacks out the rows [top, bottom) of the locked back buffer, so that a line reads over any
// picture (the notices' band, the editor's lines).
void ClearRows(int top, int bottom);

// A line at the bottom for a couple of seconds (M's sound line, A's aids line), then what was
// shown before it comes back, unless something else replaced the line meanwhile. One for the
// program, so that one such line following another gives back what was there before both.
class TimedNotice {
  public:
    static constexpr int kFrames = 120;
    void Show(const std::string& text);
    // After every shown frame: the line's time runs out.
    void AfterShownFrame();

  private:
    int frames_ = 0;
    std::string text_, before_;
};
TimedNotice& TheTimedNotice();
