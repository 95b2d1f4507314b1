// The main of every test program: the program is wired as the encore program
// wires itself, then the tests run.
#include <gtest/gtest.h>

#include "runner/Runner_Wiring.h"

int main(int argc, char** argv) {
  WireProgram();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
