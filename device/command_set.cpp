/*
 * Turns each operation on the keyboard into request frames and gives back one result for the whole
 * operation. What fits one frame goes straight through transact; key tables and the macro area go
 * through transferChunks, which calls transact once per chunk. The write functions do not open or
 * close a write sequence themselves and leave that bracket to the caller. The profile functions
 * share the cached profile in AppShared, where a value outside 0-2 means that the settings block
 * has to be asked.
 */
#include "device/command_set.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/app_shared.h"
#include "device/report_frame.h"
#include "device/transport.h"

namespace tavrinex::device {

namespace {

struct Reply {
    CommandResult result = CommandResult::NoDevice;
    ReportFrame frame{};
};

// One command: frame it, send it, map the reply status to a result.
Reply transact(Command command, std::size_t length, std::uint16_t offset,
               std::span<const std::uint8_t> payload = {}) {
    const ReportFrame request = buildRequestFrame(
        static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(length), offset, payload);
    Reply reply;
    std::size_t replyLength = 0;
    reply.result = toCommandResult(TransactReport(request, reply.frame, &replyLength));
    // The status byte counts only after an Ok transaction; otherwise the transport's own result is
    // passed on unchanged. Statuses other than the two tested here leave the result Ok.
    if (reply.result == CommandResult::Ok) {
        if (reply.frame[7] == kStatusError) {
            reply.result = CommandResult::ReplyError;
        } else if (reply.frame[7] == kStatusRefused) {
            reply.result = CommandResult::ReplyRefused;
        }
    }
    return reply;
}

// A view into the reply's own frame, not a copy: the Reply must outlive it, so callers keep it in
// a local while they copy.
std::span<const std::uint8_t> payloadOf(const Reply& reply) {
    return std::span<const std::uint8_t>(reply.frame).subspan(kPayloadOffset);
}

// Moves `count` bytes at device offset `base` in chunks of 56 (the last one
// shorter), one command per chunk, each answered before the next is sent.
// Reads copy every answered chunk to `destination`; writes send `source`'s
// chunks. The first failure stops the transfer.
CommandResult transferChunks(Command command, std::size_t base, std::size_t count,
                             std::uint8_t* destination, const std::uint8_t* source) {
    // The end may be exactly 0x10000, as the last byte then lies at 0xFFFF: base 65480 with 56
    // bytes passes, base 65481 does not.
    if (base + count > 0x10000) {
        return CommandResult::NotSent;  // the frame's offset is 16 bits
    }
    // A key table of 378 bytes takes seven rounds: six of 56 bytes at offsets 0 to 280, then 42
    // bytes at 336. A count of 0 skips the loop and ends as Ok.
    for (std::size_t offset = 0; offset < count; offset += kPayloadSize) {
        const std::size_t length = std::min(kPayloadSize, count - offset);
        const std::uint16_t frameOffset = static_cast<std::uint16_t>(base + offset);
        // A non-null source makes the chunk a write with those bytes as payload; for a read the
        // frame carries just the length wanted.
        const Reply reply = source != nullptr
                                ? transact(command, length, frameOffset, {source + offset, length})
                                : transact(command, length, frameOffset);
        if (reply.result != CommandResult::Ok) {
            return reply.result;
        }
        if (destination != nullptr) {
            std::copy_n(payloadOf(reply).begin(), length, destination + offset);
        }
    }
    return CommandResult::Ok;
}

}  // namespace

CommandResult BeginDeviceWrite() {
    return transact(Command::BeginWrite, 0, 0).result;
}

CommandResult EndDeviceWrite() {
    // Give the keyboard time to finish storing what the sequence wrote.
    std::this_thread::sleep_for(transportTimings().storePause);
    return transact(Command::EndWrite, 0, 0).result;
}

CommandResult ReadSettingsBlock(SettingsBlock& destination) {
    // The 44 bytes fit one frame, so no chunking is needed. The destination is left alone unless
    // the reply is Ok.
    const Reply reply = transact(Command::ReadSettings, kSettingsBlockSize, 0);
    if (reply.result == CommandResult::Ok) {
        std::copy_n(payloadOf(reply).begin(), kSettingsBlockSize, destination.begin());
    }
    return reply.result;
}

CommandResult WriteSettingsBlock(const SettingsBlock& source) {
    return transact(Command::WriteSettings, kSettingsBlockSize, 0, source).result;
}

CommandResult ReadProfileSettings(std::span<std::uint8_t, 56> destination, int length, int offset) {
    // The frame holds the length in one byte; clamping keeps the cast from wrapping, so 300 asks
    // for 255 and −1 for 0.
    const Reply reply =
        transact(Command::ReadProfileSettings, static_cast<std::size_t>(std::clamp(length, 0, 255)),
                 static_cast<std::uint16_t>(offset));
    std::copy_n(payloadOf(reply).begin(), kPayloadSize, destination.begin());
    return reply.result;
}

CommandResult WriteProfileSettings(std::span<const std::uint8_t> data, int offset) {
    if (data.size() > kPayloadSize) {
        return CommandResult::NotSent;
    }
    return transact(Command::WriteProfileSettings, data.size(), static_cast<std::uint16_t>(offset),
                    data)
        .result;
}

CommandResult ReadDefaultKeyTable(KeyTable& destination) {
    // Collected in a local table first, so a transfer that fails half-way leaves the caller's
    // table as it was.
    KeyTable table{};
    const CommandResult result =
        transferChunks(Command::ReadDefaultKeyTable, 0, kKeyTableSize, table.data(), nullptr);
    if (result == CommandResult::Ok) {
        destination = table;
    }
    return result;
}

CommandResult ReadKeyTableBlock(KeyTable& destination, int profile) {
    if (profile < 0 || profile > 2) {
        return CommandResult::BadProfile;
    }
    // The profiles' tables lie end to end: profile 2 starts at 2 × 378 = 756. Chunks land directly
    // in the destination, so after a failure it holds the new chunks up to that point and its old
    // bytes after it.
    return transferChunks(Command::ReadKeyTable, profile * kKeyTableSize, kKeyTableSize,
                          destination.data(), nullptr);
}

CommandResult WriteKeyTableBlock(const KeyTable& source, int profile) {
    if (profile < 0 || profile > 2) {
        return CommandResult::BadProfile;
    }
    return transferChunks(Command::WriteKeyTable, profile * kKeyTableSize, kKeyTableSize, nullptr,
                          source.data());
}

CommandResult ReadMacroArea(std::span<std::uint8_t> destination) {
    return transferChunks(Command::ReadMacroArea, 0, destination.size(), destination.data(),
                          nullptr);
}

CommandResult WriteMacroArea(std::span<const std::uint8_t> source) {
    return transferChunks(Command::WriteMacroArea, 0, source.size(), nullptr, source.data());
}

CommandResult ReadMacroAreaAt(std::span<std::uint8_t> destination, std::size_t offset) {
    return transferChunks(Command::ReadMacroArea, offset, destination.size(), destination.data(),
                          nullptr);
}

CommandResult WriteKeyColours(std::span<const std::uint8_t> data, int led, int profile) {
    if (data.size() > kPayloadSize) {
        return CommandResult::NotSent;
    }
    // Three bytes per LED within a page of 512 per profile: LED 10 of profile 1 starts at 512 + 30
    // = 542.
    const int offset = profile * static_cast<int>(kKeyColourPage) + led * 3;
    return transact(Command::WriteKeyColours, data.size(), static_cast<std::uint16_t>(offset), data)
        .result;
}

int GetCurrentProfile() {
    AppShared& shared = appShared();
    const int cached = shared.currentProfile.load();
    if (cached >= 0 && cached <= 2) {
        return cached;
    }
    SettingsBlock block{};
    if (ReadSettingsBlock(block) != CommandResult::Ok) {
        return -1;
    }
    // Looks at the cache once more, so a profile stored by another thread during the read wins
    // over the block's byte.
    return CurrentProfileFrom(block);
}

int CurrentProfileFrom(const SettingsBlock& block) {
    AppShared& shared = appShared();
    const int cached = shared.currentProfile.load();
    if (cached >= 0 && cached <= 2) {
        return cached;
    }
    const int profile = block[kSettingsActiveProfile];
    if (profile > 2) {
        return -1;  // unknown: the cache stays −1
    }
    shared.currentProfile.store(profile);
    return profile;
}

void SetCurrentProfile(int profile) {
    if (profile < 0) {
        return;
    }
    // The block is written back whole, so its other fields must first be read from the keyboard;
    // if that fails, nothing is written and the cache keeps its value.
    SettingsBlock block{};
    if (ReadSettingsBlock(block) != CommandResult::Ok) {
        return;
    }
    SetCurrentProfileFrom(block, profile);
}

void SetCurrentProfileFrom(SettingsBlock block, int profile) {
    if (profile < 0) {
        return;
    }
    block[kSettingsActiveProfile] = static_cast<std::uint8_t>(profile);
    // The −1 after a failed write makes the next GetCurrentProfile read the settings block instead
    // of trusting a profile the keyboard may not have taken.
    appShared().currentProfile.store(
        WriteSettingsBlock(block) == CommandResult::Ok ? block[kSettingsActiveProfile] : -1);
}

}  // namespace tavrinex::device
