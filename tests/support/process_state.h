#pragma once
// Puts the process-wide state back to what a fresh start of the program
// has, so each test begins from the same place whatever ran before it.

namespace tavrinex::testing {

// Paths empty; no window, prompts or lighting view for the core; no
// keyboard seen yet (no profile known, no macro room, bank A on the LED
// payload, the window not yet opened); the lighting state as at start-up;
// both configuration images empty. The library's subscription ids are kept:
// their requests live on in the library. Tests then set what they need.
void resetProcessState();

}  // namespace tavrinex::testing
