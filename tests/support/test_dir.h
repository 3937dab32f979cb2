#pragma once

#include <string>

// The working directory the running test started in; created fresh and empty for it.
const std::string& TestDirectory();
