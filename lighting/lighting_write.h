#pragma once
// Whether the lighting's writes reached the keyboard: each write sequence notes how it ended, the
// view is told of a failure, and the tool takes the first one for its exit code.

#include "device/command_result.h"

namespace tavrinex::lighting {

// One write sequence to the keyboard (BeginDeviceWrite … EndDeviceWrite)
// that keeps the first result that was not Ok. finish() ends the sequence
// and notes how it went.
class LightingWrite {
  public:
    LightingWrite();
    // Notes one command's result inside the sequence.
    void add(device::CommandResult result);
    // Ends the sequence; a failure is noted (noteLightingWriteFailure).
    void finish();
    // Whether every command so far went through.
    bool ok() const { return first_ == device::CommandResult::Ok; }

  private:
    device::CommandResult first_ = device::CommandResult::Ok;
};

// Notes a lighting write that did not go through: the view is told (the
// window tells the person) and it is kept for takeLightingWriteFailure.
void noteLightingWriteFailure(device::CommandResult result);

// The first lighting write failure noted since the last call, or Ok; the
// note is cleared.
[[nodiscard]] device::CommandResult takeLightingWriteFailure();

}  // namespace tavrinex::lighting
