#include "support/Test_Main.h"

#include <gtest/gtest.h>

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
  WireProgram();
  for (auto* registration : TestRegistrations()) registration();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
