#pragma once
// Where a command's output goes: stdout and stderr when tavrinexctl runs it
// itself, or two strings while the running program runs it for a caller on
// the session bus. The capture is per thread: only the thread that runs the
// command writes into it.

#include <string>
#include <string_view>

namespace tavrinex::cli {

void printOut(std::string_view text);
void printErr(std::string_view text);

struct CapturedOutput {
    std::string out;
    std::string err;
};

// While it lives, this thread's printOut/printErr append to `captured`.
class OutputCapture {
  public:
    explicit OutputCapture(CapturedOutput& captured);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

  private:
    CapturedOutput* previous_;
};

}  // namespace tavrinex::cli
