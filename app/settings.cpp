#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "computer_levels.h"
#include "platform/host_files.h"
#include "user_folders.h"

namespace app {

namespace {

// Larger than any settings file a person writes; anything bigger is not one.
constexpr off_t kMaxSize = 64 * 1024;
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Text from the file as it can be shown on a terminal: other bytes as \xNN, and a long text
// cut short (a line of a binary file can be thousands of bytes).
std::string Printable(const std::string& text) {
    constexpr size_t kShown = 40;
    std::string out;
    for (unsigned char c : text.substr(0, kShown)) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        }
    }
    if (text.size() > kShown) out += "...";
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
    const std::string word = Lower(text);
    if (word == "on" || word == "true" || word == "yes" || word == "1")
        *out = true;
    else if (word == "off" || word == "false" || word == "no" || word == "0")
        *out = false;
    else
        return false;
    return true;
}

// One of the words, in any case; kept in lower case.
template <size_t N>
bool ReadWord(const std::string& text, const char* const (&words)[N], std::string* out) {
    const std::string word = Lower(text);
    for (const char* w : words) {
        if (word == w) {
            *out = word;
            return true;
        }
    }
    return false;
}

// A relay's address as the game dials it: ws:// or wss:// and a host, printable, without spaces.
bool IsRelayAddress(const std::string& text) {
    const size_t scheme = text.rfind("ws://", 0) == 0 ? 5 : text.rfind("wss://", 0) == 0 ? 6 : 0;
    if (scheme == 0 || text.size() <= scheme || text.size() > 200) return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c > 0x7E) return false;
    return true;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

constexpr const char* kRenderers[] = {"auto", "accelerated", "software"};
constexpr const char* kPaces[] = {"watch", "fast", "instant"};

// One key: how its value is read, what is said when it cannot be, and how it is written.
struct Key {
    SettingKey id;
    const char* name;
    const char* expected;
    bool (*read)(const std::string& value, Settings* settings);
    std::string (*write)(const Settings& settings);
};

const Key kKeys[] = {
    {SettingKey::Volume, "volume", "a whole number from 0 to 100",
     [](const std::string& v, Settings* s) { return ReadWhole(v, 0, 100, &s->volume); },
     [](const Settings& s) { return std::to_string(s.volume); }},
    {SettingKey::Mute, "mute", "on or off",
     [](const std::string& v, Settings* s) { return ReadSwitch(v, &s->muted); },
     [](const Settings& s) { return std::string(OnOff(s.muted)); }},
    {SettingKey::Ambient, "ambient", "on or off",
     [](const std::string& v, Settings* s) { return ReadSwitch(v, &s->ambient); },
     [](const Settings& s) { return std::string(OnOff(s.ambient)); }},
    {SettingKey::Scale, "scale", "a whole number from 1 to 8",
     [](const std::string& v, Settings* s) { return ReadWhole(v, 1, 8, &s->scale); },
     [](const Settings& s) { return std::to_string(s.scale); }},
    {SettingKey::FullScreen, "fullscreen", "on or off",
     [](const std::string& v, Settings* s) { return ReadSwitch(v, &s->fullScreen); },
     [](const Settings& s) { return std::string(OnOff(s.fullScreen)); }},
    {SettingKey::Renderer, "renderer", "auto, accelerated or software",
     [](const std::string& v, Settings* s) { return ReadWord(v, kRenderers, &s->renderer); },
     [](const Settings& s) { return s.renderer; }},
    {SettingKey::Level, "level", "easy, normal or hard (or random or greedy), or nothing",
     [](const std::string& v, Settings* s) {
         if (!v.empty()) return ReadWord(v, kComputerLevels, &s->level);
         s->level.clear();
         return true;
     },
     [](const Settings& s) { return s.level; }},
    {SettingKey::Relay, "relay", "a ws://HOST:PORT or wss://HOST address, or nothing",
     [](const std::string& v, Settings* s) {
         if (!v.empty() && !IsRelayAddress(v)) return false;
         s->relay = v;
         return true;
     },
     [](const Settings& s) { return s.relay; }},
    {SettingKey::Aids, "aids", "on or off, or nothing",
     [](const std::string& v, Settings* s) {
         if (v.empty()) {
             s->aids = -1;
             return true;
         }
         bool on = false;
         if (!ReadSwitch(v, &on)) return false;
         s->aids = on ? 1 : 0;
         return true;
     },
     [](const Settings& s) { return std::string(s.aids < 0 ? "" : OnOff(s.aids != 0)); }},
    {SettingKey::Pace, "pace", "watch, fast or instant",
     [](const std::string& v, Settings* s) { return ReadWord(v, kPaces, &s->pace); },
     [](const Settings& s) { return s.pace; }},
};

const Key& KeyFor(SettingKey id) {
    for (const Key& k : kKeys) {
        if (k.id == id) return k;
    }
    return kKeys[0];  // every SettingKey has its row
}

// One line of the file as the reader sees it.
struct Line {
    enum Kind { Nothing, NotKeyValue, KeyValue } kind = Nothing;  // Nothing: blank or comment
    std::string text;                                             // trimmed
    std::string key;                                              // as written
    std::string value;                                            // trimmed
};

Line ParseLine(const std::string& raw) {
    Line line;
    line.text = Trim(raw);
    const std::string& text = line.text;
    if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') return line;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        line.kind = Line::NotKeyValue;
        return line;
    }
    line.kind = Line::KeyValue;
    line.key = Trim(text.substr(0, equals));
    line.value = Trim(text.substr(equals + 1));
    return line;
}

// Calls visit(number, start, end) for every line of text, numbered from 1; [start, end) leaves
// out the line's '\n'. A last line without one counts; the end of the text after a '\n' does not.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
    int number = 1;
    for (size_t start = 0; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        visit(number, start, end);
        start = end + 1;
    }
}

std::string Reason(int error) {
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

// Reads the whole file; for a file that is no settings file, says why in *why. The file is
// opened before it is looked at, so that what is looked at is what is read, and without
// waiting, so that a pipe put in its place does not hold the game up.
SettingsFile ReadText(const std::string& path, std::string* text, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return SettingsFile::Missing;
        *why = Reason(errno);
        return SettingsFile::Refused;
    }
    struct stat st {};
    SettingsFile result = SettingsFile::Refused;
    if (fstat(fd, &st) != 0) {
        *why = Reason(errno);
    } else if (!S_ISREG(st.st_mode)) {
        *why = "not a regular file, not a settings file";
    } else if (st.st_size > kMaxSize) {
        *why = "larger than 64 KB, not a settings file";
    } else {
        // Read to one byte past the limit, for a file that grows while it is read.
        text->clear();
        char buffer[4096];
        result = SettingsFile::Read;
        while (text->size() <= static_cast<size_t>(kMaxSize)) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                *why = Reason(errno);
                result = SettingsFile::Refused;
                break;
            }
            if (got == 0) break;
            text->append(buffer, static_cast<size_t>(got));
        }
        if (result == SettingsFile::Read && text->size() > static_cast<size_t>(kMaxSize)) {
            *why = "larger than 64 KB, not a settings file";
            result = SettingsFile::Refused;
        }
    }
    close(fd);
    return result;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once its symbolic links are followed (a link may point at a file not
// yet made). A settings file kept elsewhere through a link stays where the player keeps it.
bool FollowLinks(const std::string& path, std::string* target, std::string* error) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        std::error_code ec;
        const std::string next = std::filesystem::read_symlink(current, ec).string();
        if (ec || next.empty()) {
            *error = "cannot write " + path + ": " + (ec ? ec.message() : "an empty link");
            return false;
        }
        current = next[0] == '/' || current.find('/') == std::string::npos
                      ? next
                      : FolderOf(current) + "/" + next;
    }
    *error = "cannot write " + path + ": " + std::strerror(ELOOP);
    return false;
}

// Replaces the file at target with text: a temporary file beside it, synced, then renamed over
// it, so that a crash leaves either file whole. The file keeps its permissions; a new one is
// the owner's alone.
bool ReplaceFile(const std::string& target, const std::string& text, std::string* error) {
    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = stat(target.c_str(), &st) != 0 || fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && platform::WriteAllAndSync(fd, text);
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) == 0) {
        // The rename itself survives a crash once the folder is synced.
        platform::SyncFolder(FolderOf(target));
        return true;
    }
    if (ok) savedErrno = errno;
    *error = "cannot write " + target + ": " + std::strerror(savedErrno);
    unlink(temporary.c_str());
    return false;
}

// The text with the key's line set to line: its last line, which is the one the reader
// believes; without one, the line is added at the end.
std::string WithLine(std::string text, const char* name, const std::string& line) {
    size_t lastStart = std::string::npos, lastEnd = 0;
    ForEachLine(text, [&](int, size_t start, size_t end) {
        const Line parsed = ParseLine(text.substr(start, end - start));
        if (parsed.kind == Line::KeyValue && Lower(parsed.key) == name) {
            lastStart = start;
            lastEnd = end;
        }
    });
    if (lastStart == std::string::npos) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        return text + line + "\n";
    }
    // A line that ended in "\r\n" keeps its ending.
    const bool carriageReturn = lastEnd > lastStart && text[lastEnd - 1] == '\r';
    return text.replace(lastStart, lastEnd - lastStart, carriageReturn ? line + "\r" : line);
}

}  // namespace

std::string SettingsPath() {
    const std::string base = XdgBaseFolder("XDG_CONFIG_HOME", "/.config");
    if (base.empty()) return std::string();
    return base + "/valdren/settings.ini";
}

SettingsFile LoadSettings(const std::string& path, Settings* settings,
                          std::vector<std::string>* warnings) {
    std::string text, why;
    const SettingsFile file = ReadText(path, &text, &why);
    if (file == SettingsFile::Refused) {
        warnings->push_back(path + ": " + why + ": the default settings are used");
    }
    if (file != SettingsFile::Read) return file;
    // A file of garbage would say something on every line: the first few are enough.
    int said = 0, unsaid = 0;
    auto warn = [&](int number, const std::string& what) {
        if (said++ < kMaxLineWarnings) {
            warnings->push_back(path + ":" + std::to_string(number) + ": " + what);
        } else {
            ++unsaid;
        }
    };
    ForEachLine(text, [&](int number, size_t start, size_t end) {
        const Line line = ParseLine(text.substr(start, end - start));
        if (line.kind == Line::Nothing) return;
        if (line.kind == Line::NotKeyValue) {
            warn(number, "\"" + Printable(line.text) + "\" is not key=value: the line is ignored");
            return;
        }
        const Key* found = nullptr;
        for (const Key& k : kKeys) {
            if (Lower(line.key) == k.name) found = &k;
        }
        if (!found) {
            warn(number, "unknown setting \"" + Printable(line.key) + "\": the line is ignored");
        } else if (!found->read(line.value, settings)) {
            warn(number, "\"" + Printable(line.value) + "\" for " + found->name + " is not " +
                             found->expected + ": " + found->name + " keeps its default");
        }
    });
    if (unsaid > 0) {
        warnings->push_back(path + ": " + std::to_string(unsaid) +
                            (unsaid == 1 ? " more line" : " more lines") +
                            " that cannot be used, not listed");
    }
    return file;
}

std::string SettingsText(const Settings& settings) {
    std::string text =
        "# Valdren's settings, written by the game. Options on the command line override\n"
        "# them for one run.\n";
    for (const Key& k : kKeys) text += std::string(k.name) + "=" + k.write(settings) + "\n";
    return text;
}

SettingWritten WriteSetting(const std::string& path, SettingKey id, const Settings& settings,
                            std::string* error) {
    const Key& key = KeyFor(id);
    if (path.find('/') != std::string::npos && !MakeFolders(FolderOf(path), error)) {
        return SettingWritten::Failed;
    }
    std::string target;
    if (!FollowLinks(path, &target, error)) return SettingWritten::Failed;
    std::string text, why;
    const SettingsFile file = ReadText(target, &text, &why);
    if (file == SettingsFile::Refused) {
        *error = path + ": " + why;
        return SettingWritten::Refused;
    }
    const std::string value = key.write(settings);
    if (file == SettingsFile::Missing) {
        Settings fresh;
        key.read(value, &fresh);  // the other keys keep their defaults
        text = SettingsText(fresh);
    } else {
        text = WithLine(std::move(text), key.name, std::string(key.name) + "=" + value);
    }
    // What the game writes, it must be able to read again.
    if (text.size() > static_cast<size_t>(kMaxSize)) {
        *error = "cannot write " + path + ": it would be larger than 64 KB";
        return SettingWritten::Failed;
    }
    return ReplaceFile(target, text, error) ? SettingWritten::Written : SettingWritten::Failed;
}

SettingsStore::SettingsStore(std::string path, std::function<void(const std::string&)> say)
    : path_(std::move(path)), say_(std::move(say)) {
    if (path_.empty()) return;
    std::vector<std::string> warnings;
    LoadSettings(path_, &values_, &warnings);
    for (const std::string& line : warnings) say_(line);
}

void SettingsStore::SetMuted(bool muted) {
    values_.muted = muted;
    Write(SettingKey::Mute);
}

void SettingsStore::SetAids(bool on) {
    values_.aids = on ? 1 : 0;
    Write(SettingKey::Aids);
}

void SettingsStore::SetFullScreen(bool on) {
    values_.fullScreen = on;
    Write(SettingKey::FullScreen);
}

void SettingsStore::SetScale(int scale) {
    values_.scale = scale;
    Write(SettingKey::Scale);
}

void SettingsStore::Write(SettingKey key) {
    if (path_.empty()) return;
    std::string error;
    switch (WriteSetting(path_, key, values_, &error)) {
        case SettingWritten::Written:
            break;
        case SettingWritten::Refused:
            if (!refusalSaid_) {
                say_(error +
                     ": it is left as it is, and what is changed while playing is not kept");
            }
            refusalSaid_ = true;
            break;
        case SettingWritten::Failed:
            say_("the settings are not kept: " + error);
            break;
    }
}

}  // namespace app
