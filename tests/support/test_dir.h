#pragma once

#include <string>

// The working directory this test process runs in; created fresh for it.
const std::string& TestDirectory();
