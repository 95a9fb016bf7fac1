#pragma once
// A private HOME and XDG folders for the test run.

namespace tavrinex::testing {

// Points HOME, the XDG folders and the runtime folder at a fresh private
// temporary folder, so that no test reads or changes the real settings of
// the person running it, and lets the virtual keyboard answer at once.
// The folder is removed at exit.
void usePrivateHome();

}  // namespace tavrinex::testing
