// StepAbort: the one exception of our own that abandons the rest of a step.
//
// Game code never traps in hardware. Where a fault would have escaped the
// running code (arithmetic that overflows into a non-finite value, script
// calls nested beyond what the stack can hold) the interpreter throws
// StepAbort; the main loop catches it around each step and the start-up
// catches it around each of its steps, and the game goes on silently.
// Everything the aborted code already did stays done. Nothing else throws it,
// and it is never used for ordinary control flow.
#pragma once

#include <cstdint>

class StepAbort {
 public:
  explicit StepAbort(const char* reason) noexcept : reason_(reason) {}
  // A short description for logs and tests; not shown to the player.
  const char* reason() const noexcept { return reason_; }

 private:
  const char* reason_;
};

// The longest string game code can make (the length is a signed 32-bit
// count); making a longer one abandons the step.
inline constexpr std::uint64_t kMaxStringLength = 0x7FFFFFFF;
