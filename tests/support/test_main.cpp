// Runs each test process in a fresh working directory of its own, so that tests running in
// parallel never share "debug.txt" or any file they write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_dir.h"

namespace {
std::string g_dir;
}

const std::string& TestDirectory() { return g_dir; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/valdren-test-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    g_dir = pattern;
    if (chdir(g_dir.c_str()) != 0) return 2;
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
    return result;
}
