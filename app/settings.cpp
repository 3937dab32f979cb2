#include "settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace app {

namespace {

// Larger than any settings file a person writes; anything bigger is not one.
constexpr off_t kMaxSize = 64 * 1024;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Text from the file as it can be shown on a terminal: other bytes as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        }
    }
    return out;
}

bool ReadWhole(const std::string& text, int low, int high, int* out) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int value = std::stoi(text);
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

bool ReadSwitch(const std::string& text, bool* out) {
    if (text == "on" || text == "true" || text == "yes" || text == "1")
        *out = true;
    else if (text == "off" || text == "false" || text == "no" || text == "0")
        *out = false;
    else
        return false;
    return true;
}

// One key: how its value is read, and what is said when it cannot be.
struct Key {
    const char* name;
    const char* expected;
    bool (*read)(const std::string& value, Settings* settings);
};

const Key kKeys[] = {
    {"volume", "a whole number from 0 to 100",
     [](const std::string& v, Settings* s) { return ReadWhole(v, 0, 100, &s->volume); }},
    {"mute", "on or off",
     [](const std::string& v, Settings* s) { return ReadSwitch(v, &s->muted); }},
    {"ambient", "on or off",
     [](const std::string& v, Settings* s) { return ReadSwitch(v, &s->ambient); }},
    {"scale", "a whole number from 1 to 8",
     [](const std::string& v, Settings* s) { return ReadWhole(v, 1, 8, &s->scale); }},
    {"fullscreen", "on or off",
     [](const std::string& v, Settings* s) { return ReadSwitch(v, &s->fullScreen); }},
    {"renderer", "auto, accelerated or software",
     [](const std::string& v, Settings* s) {
         if (v != "auto" && v != "accelerated" && v != "software") return false;
         s->renderer = v;
         return true;
     }},
    {"level", "a word of at most 16 letters, digits or '-'",
     [](const std::string& v, Settings* s) {
         if (v.size() > 16) return false;
         for (char c : v) {
             const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-';
             if (!ok) return false;
         }
         s->level = v;
         return true;
     }},
};

// mkdir -p with owner-only access for the folders made.
bool MakeFolders(const std::string& path, std::string* error) {
    for (size_t slash = 1;; ++slash) {
        slash = path.find('/', slash);
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    return true;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

std::string SettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;  // a relative value is invalid and ignored
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* entry = getpwuid(getuid());
            home = entry ? entry->pw_dir : nullptr;
        }
        if (!home || home[0] != '/') return std::string();
        base = std::string(home) + "/.config";
    }
    return base + "/valdren/settings.ini";
}

bool LoadSettings(const std::string& path, Settings* settings, std::vector<std::string>* warnings) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            warnings->push_back(path + ": cannot be read (" + std::strerror(errno) +
                                "): the default settings are used");
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxSize) {
        warnings->push_back(path +
                            (S_ISREG(st.st_mode) ? ": larger than 64 KB" : ": not a regular file") +
                            ", not a settings file: the default settings are used");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        warnings->push_back(path + ": cannot be read (" + std::strerror(errno) +
                            "): the default settings are used");
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
        const size_t equals = text.find('=');
        if (equals == std::string::npos) {
            warnings->push_back(where + "\"" + Printable(text) +
                                "\" is not key=value: the line is ignored");
            continue;
        }
        const std::string key = Trim(text.substr(0, equals)), value = Trim(text.substr(equals + 1));
        const Key* found = nullptr;
        for (const Key& k : kKeys) {
            if (key == k.name) found = &k;
        }
        if (!found) {
            warnings->push_back(where + "unknown setting \"" + Printable(key) +
                                "\": the line is ignored");
        } else if (!found->read(value, settings)) {
            warnings->push_back(where + "\"" + Printable(value) + "\" for " + key + " is not " +
                                found->expected + ": " + key + " keeps its default");
        }
    }
    return true;
}

std::string SettingsText(const Settings& s) {
    std::ostringstream text;
    text << "# Valdren's settings, written by the game. Options on the command line override\n"
            "# them for one run.\n"
         << "volume=" << s.volume << "\nmute=" << OnOff(s.muted) << "\nambient=" << OnOff(s.ambient)
         << "\nscale=" << s.scale << "\nfullscreen=" << OnOff(s.fullScreen)
         << "\nrenderer=" << s.renderer << "\nlevel=" << s.level << "\n";
    return text.str();
}

bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) {
        return false;
    }
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = SettingsText(settings);
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = fsync(fd) == 0 && ok;
    const int savedErrno = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
    *error = "cannot write " + path + ": " + std::strerror(ok ? errno : savedErrno);
    unlink(temporary.c_str());
    return false;
}

}  // namespace app
