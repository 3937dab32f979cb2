// Every global object of the program, defined here in one place because their order matters:
// C++ constructs objects of one file in the order of their definitions and destroys them in
// reverse. The game's objects come first, then the engine object, then the log, so that the
// log is the first to close at exit and no destructor writes to it.
#include <deque>

#include "debug_log.h"
#include "windx.h"

std::deque<int> Route;
WinDX Tavrik;
class DebugLog DebugLog;
