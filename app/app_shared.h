#pragma once
// The process-wide state shared by the window, the library's threads and the attach worker.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/led_payload.h"
#include "platform/key_store.h"

namespace tavrinex {

// Process-wide state shared by the window, the HID service library's
// callback threads and the attach worker. Fields that more than one thread
// touches are atomic; the rest are set during start-up before any other
// thread runs and only read afterwards.
struct AppShared {
    std::atomic<std::uint32_t> controlUnitId{0};   // id of the CTRL subscription
    std::atomic<std::uint32_t> consumerUnitId{0};  // id of the CONS subscription
    std::atomic<std::uint32_t> ledUnitId{0};       // last LED request
    LedPayload ledPayload{{0x05, 0x02}};

    // Set: the attach worker no longer opens the window by itself.
    std::atomic<bool> openedOnce{false};
    // "/Start": the window stays hidden until asked for, even without a keyboard.
    std::atomic<bool> startInTray{false};
    // The single-instance lock, held for the life of the process.
    std::shared_ptr<void> instanceLock;
    // Active onboard profile 0–2; −1 = unknown.
    std::atomic<int> currentProfile{-1};
    // Bytes available on the keyboard for macros.
    std::atomic<std::uint32_t> macroAreaCapacity{0};
    // Devices seen by the attach worker.
    std::atomic<std::uint32_t> lastDeviceCount{0};

    // The per-user value store and the opened settings key
    // HKEY_CURRENT_USER\Software\Vornex_MC7310; empty when it could be neither
    // opened nor created, and every setting then reads as its default.
    std::shared_ptr<platform::KeyStore> keyStore;
    std::optional<platform::RegistryKey> settingsKey;

    // The named events, released at exit.
    std::vector<std::shared_ptr<void>> namedEvents;
};

inline constexpr char kSettingsKeyPath[] = "HKEY_CURRENT_USER\\Software\\Vornex_MC7310";

// The process-wide instance.
AppShared& appShared();

// Opens the settings key of `store`, creating it when missing; on success it
// is kept in appShared() together with the store.
bool openSettingsKey(std::shared_ptr<platform::KeyStore> store);

}  // namespace tavrinex
