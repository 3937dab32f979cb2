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
