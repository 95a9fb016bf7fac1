/*
 * Routes command output either to the process's streams or to the strings of the OutputCapture
 * active on this thread.
 */
#include "cli/command_output.h"

#include <cstdio>

namespace tavrinex::cli {
namespace {

thread_local CapturedOutput* t_capture = nullptr;

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void printOut(std::string_view text) {
    if (t_capture != nullptr) {
        t_capture->out.append(text);
    } else {
        write(stdout, text);
    }
}

void printErr(std::string_view text) {
    if (t_capture != nullptr) {
        t_capture->err.append(text);
    } else {
        write(stderr, text);
    }
}

// Keeps a pointer to `captured`, which must outlive this object. Remembering the previous target
// lets captures nest, provided they end in reverse order on the same thread.
OutputCapture::OutputCapture(CapturedOutput& captured) : previous_(t_capture) {
    t_capture = &captured;
}

OutputCapture::~OutputCapture() {
    t_capture = previous_;
}

}  // namespace tavrinex::cli
