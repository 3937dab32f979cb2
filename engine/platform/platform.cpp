/*
 * Keeps the process-wide backend pointer, which SetHost must fill before the first Host call, and
 * the list of watchers that backends notify before a message box.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {
Platform* g_host = nullptr;

std::vector<MessageBoxWatcher*>& Watchers() {
    static auto* watchers = new std::vector<MessageBoxWatcher*>;  // outlives every global
    return *watchers;
}
}  // namespace

Platform& Host() {
    if (!g_host) {
        std::fputs("Tavrik: no platform backend installed\n", stderr);
        std::abort();
    }
    return *g_host;
}

void SetHost(Platform* platform) { g_host = platform; }

void WatchMessageBoxes(MessageBoxWatcher* watcher) {
    std::vector<MessageBoxWatcher*>& watchers = Watchers();
    if (std::find(watchers.begin(), watchers.end(), watcher) == watchers.end()) {
        watchers.push_back(watcher);
    }
}

void UnwatchMessageBoxes(MessageBoxWatcher* watcher) {
    std::vector<MessageBoxWatcher*>& watchers = Watchers();
    watchers.erase(std::remove(watchers.begin(), watchers.end(), watcher), watchers.end());
}

// A watcher must not register or unregister from inside BeforeMessageBox: the loop walks the live
// vector, and either call can invalidate its iterators.
void TellMessageBoxWatchers() {
    for (MessageBoxWatcher* watcher : Watchers()) watcher->BeforeMessageBox();
}

}  // namespace platform
