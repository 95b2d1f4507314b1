#include "support/Test_Main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runner/Runner_Wiring.h"

namespace {

// Filled during static initialisation, so built on first use.
std::vector<void (*)()>& TestRegistrations() {
  static std::vector<void (*)()> registrations;
  return registrations;
}

}  // namespace

bool RegisterForTests(void (*registration)()) {
  TestRegistrations().push_back(registration);
  return true;
}

int main(int argc, char** argv) {
  // The per-user store (registry values, high-score tables) of every test
  // and of every game a test starts lives in a folder of this run's own, so
  // no test reads or changes the real user's data.
  char pattern[] = "/tmp/encore_test_data_XXXXXX";
  const char* data = mkdtemp(pattern);
  if (data) setenv("XDG_DATA_HOME", data, 1);
  WireProgram();
  for (auto* registration : TestRegistrations()) registration();
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  if (data) std::filesystem::remove_all(data, ignored);
  return status;
}
