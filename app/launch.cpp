/*
 * Settles the options, the game folder and the log's place once, or ends the process. The steps
 * depend on their order: help and version need no display or folder, relative paths are made
 * absolute before the directory changes, and scenarios are generated, listed or looked up only
 * from inside the game folder. The log comes last, so a refused start has not touched it.
 */
#include "launch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "generate.h"
#include "platform/host_files.h"
#include "scenario_choice.h"
#include "state_folder.h"
#include "version.h"

namespace app {

namespace {

[[noreturn]] void Refuse(int status, const std::string& line) {
    std::fprintf(stderr, "valdren: %s\n", line.c_str());
    std::exit(status);
}

std::string WorkingDirectory() {
    // With a null buffer getcwd allocates the text with malloc, hence the free. A failure gives an
    // empty string.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

LogChoice StateLog(std::string* warning) {
    std::string error;
    const std::string folder = StateFolder("", &error);
    if (folder.empty()) {
        *warning = "cannot keep a log: " + error;
        // A redirect to an empty path means no log is kept; without the redirect the game would
        // write debug.txt in the game folder after all.
        return {true, std::string()};
    }
    return {true, folder + "/debug.txt"};
}

}  // namespace

bool DisplayAvailable(const char* videoDriver, const char* x11Display, const char* waylandDisplay) {
    // A variable that is set but empty counts as unset.
    const auto given = [](const char* value) { return value && *value; };
    return given(videoDriver) || given(x11Display) || given(waylandDisplay);
}

// folderWritable matters only for a folder beside the program or named by --data. The working
// directory keeps its debug.txt either way, and an installed folder uses the state folder even
// when it could be written.
LogChoice ChooseLogPath(const GameFolder& folder, bool folderWritable, std::string* warning) {
    switch (folder.source) {
        case FolderSource::WorkingDirectory:
            return {};
        case FolderSource::Installed:
            return StateLog(warning);
        case FolderSource::BesideProgram:
        case FolderSource::Option:
            if (folderWritable) return {};
            return StateLog(warning);
    }
    // No named source gets here; this covers a value outside the enum.
    return {};
}

const Launch& PrepareLaunch(int argc, char** argv) {
    // A plain pointer needs no construction, so it can be used before the global objects exist.
    // The Launch is never deleted, so references to it stay valid until the process ends.
    static Launch* launch = nullptr;
    if (launch) return *launch;
    launch = new Launch;

    std::string error;
    if (!ParseOptions(argc, argv, &launch->options, &error)) Refuse(2, error);
    // Answered whatever the environment holds.
    if (launch->options.help) {
        std::fputs(HelpText("valdren").c_str(), stdout);
        std::exit(0);
    }
    if (launch->options.version) {
        std::printf("valdren %s\n", VALDREN_VERSION);
        std::exit(0);
    }
    if (!ApplyRendererEnvironment(std::getenv("VALDREN_RENDERER"), &launch->options, &error)) {
        Refuse(2, error);
    }
    // These three runs open no window and so need no display.
    if (!launch->options.headless && !launch->options.listScenarios && !launch->options.generate &&
        !DisplayAvailable(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                          std::getenv("WAYLAND_DISPLAY"))) {
        Refuse(1, kNoDisplay);
    }

    // Files named on the command line are where the user's shell put them, before the game
    // folder becomes the working directory.
    for (std::string* path : {&launch->options.continueFile, &launch->options.replayFile,
                              &launch->options.scriptFile, &launch->options.frameLog}) {
        // An empty path means the option was not given and must stay empty. Started in /home/me,
        // "last.rec" becomes "/home/me/last.rec".
        if (!path->empty() && (*path)[0] != '/') *path = WorkingDirectory() + "/" + *path;
    }
    // A scenario named by a path (it holds a '/') likewise; a name is looked up in the list.
    for (std::string* named : {&launch->options.scenario, &launch->options.editName}) {
        // An empty name holds no '/', so its first character is not looked at.
        if (named->find('/') != std::string::npos && (*named)[0] != '/') {
            *named = WorkingDirectory() + "/" + *named;
        }
    }

    // The working directory is read here while it is still the one the user started in; the chdir
    // below replaces it.
    const FolderSearch search{launch->options.dataFolder, WorkingDirectory(), ExecutablePath()};
    if (!FindGameFolder(search, &launch->folder, &error)) Refuse(1, error);
    if (chdir(launch->folder.path.c_str()) != 0) {
        Refuse(1,
               "cannot enter the game folder " + launch->folder.path + ": " + std::strerror(errno));
    }

    // Generated from the game folder's characters.
    if (launch->options.generate) std::exit(GenerateToScenarios(launch->options));
    // Listed from the game folder, before anything is written.
    if (launch->options.listScenarios) {
        std::fputs(ScenarioListText(AllScenarios()).c_str(), stdout);
        std::exit(0);
    }

    // The scenario to edit is found before anything is written.
    if (launch->options.edit && !launch->options.editName.empty()) {
        // Only whether the scenario can be found matters here. The list and the index are dropped,
        // and MakeEditorStart looks it up again when the editor opens.
        std::vector<ListedScenario> list = AllScenarios();
        if (FindEditable(&list, launch->options.editName, &error) < 0) Refuse(1, error);
    }

    std::string warning;
    const bool writable = access(launch->folder.path.c_str(), W_OK) == 0;
    launch->log = ChooseLogPath(launch->folder, writable, &warning);
    if (!warning.empty()) std::fprintf(stderr, "valdren: %s\n", warning.c_str());
    // Has to happen before the log object opens debug.txt, which is why this function runs ahead
    // of the globals.
    if (launch->log.redirect) platform::RedirectHostFile("debug.txt", launch->log.path);
    return *launch;
}

}  // namespace app
