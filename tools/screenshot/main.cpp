// valdren-shot: plays the game on the in-memory backend from a key script and writes chosen
// frames as PNG, to look at screens without a display.
//
//   valdren-shot GAME_FOLDER OUTPUT_FOLDER SCRIPT...
//
// Script words, run in order:
//   enter esc left right up down   press the key (down for 2 frames, then up for 2)
//   hold:KEY / release:KEY         key-down or key-up alone
//   frames:N                       run N frames
//   point:X,Y                      move the pointer to picture pixel (X, Y)
//   click:X,Y / rclick:X,Y         a left or right click there (down 2 frames, up 2)
//   shot:NAME                      write the last presented frame as OUTPUT_FOLDER/NAME.png
//   f2 space                       press the key: F2 hands the side whose turn it is to the
//                                  computer (normal level) and back, as in the program
//   pace:watch|fast|instant        the computer's pace, for the whole run (watch unless given)
//   aids:on|off danger:on|off      show or hide the aids, the danger zone, from here on
//   next                           press N: the cursor to the next character still to act
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "aids.h"
#include "computer_source.h"
#include "frame_driver.h"
#include "game_state.h"
#include "platform/headless_platform.h"
#include "png_rgb.h"
#include "windx.h"

namespace {

const std::map<std::string, int> kKeys = {
    {"enter", win::VK_RETURN}, {"esc", win::VK_ESCAPE},  {"left", win::VK_LEFT},
    {"right", win::VK_RIGHT},  {"up", win::VK_UP},       {"down", win::VK_DOWN},
    {"f2", win::VK_F2},        {"space", win::VK_SPACE}, {"next", 'N'},
};

bool Schedule(platform::HeadlessPlatform& host, const std::string& word, const std::string& out) {
    const size_t colon = word.find(':');
    const std::string verb = word.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : word.substr(colon + 1);
    int x = 0, y = 0;
    if (kKeys.count(word)) {
        host.Press(kKeys.at(word));
    } else if ((verb == "hold" || verb == "release") && kKeys.count(arg)) {
        verb == "hold" ? host.KeyDown(kKeys.at(arg)) : host.KeyUp(kKeys.at(arg));
    } else if ((verb == "point" || verb == "click" || verb == "rclick") &&
               std::sscanf(arg.c_str(), "%d,%d", &x, &y) == 2) {
        if (verb == "point") {
            host.PointerMove(x, y);
        } else {
            host.Click(x, y, verb == "rclick");
        }
    } else if ((verb == "aids" || verb == "danger") && (arg == "on" || arg == "off")) {
        const bool on = arg == "on";
        host.Call([verb, on] { verb == "aids" ? SetAidsShown(on) : SetDangerZoneShown(on); });
    } else if (verb == "pace") {
        Pace pace;
        if (!ParsePace(arg, &pace)) {
            std::fprintf(stderr, "valdren-shot: unknown pace '%s'\n", arg.c_str());
            return false;
        }  // taken before the run starts
    } else if (verb == "frames" && !arg.empty()) {
        host.RunFrames(std::atoi(arg.c_str()));
    } else if (verb == "shot" && !arg.empty()) {
        const std::string path = out + "/" + arg + ".png";
        host.Call([&host, path] {
            if (!WriteRgbPng(path, RgbFrom565(host.lastFrame), host.lastFrameWidth,
                             host.lastFrameHeight)) {
                std::fprintf(stderr, "valdren-shot: cannot write %s\n", path.c_str());
            }
        });
    } else {
        std::fprintf(stderr, "valdren-shot: unknown script word '%s'\n", word.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER OUTPUT_FOLDER SCRIPT...\n", argv[0]);
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(out);
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    platform::HeadlessPlatform host;
    platform::SetHost(&host);
    // The computer player in front of live play, as the program composes it.
    LiveSource live;
    ComputerSettings settings;
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("pace:", 0) == 0) ParsePace(word.substr(5), &settings.pace);
    }
    ComputerSource computer(&live, settings);
    TheFrameDriver().SetSource(&computer);
    host.RunFrames(1);  // the first frame after setup
    for (int i = 3; i < argc; ++i) {
        if (!Schedule(host, argv[i], out)) return 2;
    }
    RegisterLoopCallbacks({GameSetup, GameFrame});
    const int code = WinMain(0x400000, 0, nullptr, win::SW_SHOWNORMAL);
    TheFrameDriver().Reset();
    return code;
}
