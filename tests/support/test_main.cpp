// Every test starts as if the program had just started: in a fresh, empty working directory of
// its own (so no test sees files another wrote, and tests running in parallel never share
// "debug.txt"), with the environment the process started with, and with the program's global
// state put back (ResetProgramState). So a test binary passes run directly, with a filter, in
// any order and repeated, as well as one test per process under CTest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/program_state.h"
#include "support/test_dir.h"

extern char** environ;

namespace {

std::string g_root;  // the process's own folder, holding one folder per test
std::string g_dir;   // the running test's folder

std::vector<std::pair<std::string, std::string>> Environment() {
    std::vector<std::pair<std::string, std::string>> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

class FreshStart : public testing::EmptyTestEventListener {
  public:
    FreshStart() : environment_(Environment()) {}

    void OnTestStart(const testing::TestInfo&) override {
        clearenv();
        for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);

        g_dir = g_root + "/" + std::to_string(++count_);
        std::error_code error;
        if (!std::filesystem::create_directory(g_dir, error) || chdir(g_dir.c_str()) != 0) {
            std::perror(g_dir.c_str());
            std::exit(2);
        }
        ResetProgramState();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code ignored;
        if (chdir(g_root.c_str()) == 0) std::filesystem::remove_all(g_dir, ignored);
    }

  private:
    std::vector<std::pair<std::string, std::string>> environment_;
    long count_ = 0;
};

}  // namespace

const std::string& TestDirectory() { return g_dir; }

// A test program without global state of its own (the app's) keeps this one; the engine's and
// the game's test programs define theirs beside their global objects.
[[gnu::weak]] void ResetProgramState() {}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/valdren-test-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    g_root = pattern;
    g_dir = g_root;
    if (chdir(g_root.c_str()) != 0) return 2;
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    return result;
}
