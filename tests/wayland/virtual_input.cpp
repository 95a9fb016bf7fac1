// Test equipment, never installed: real keyboard and pointer input for a
// wlroots compositor (sway), what xdotool is for the X server.
//
// It makes a virtual keyboard (zwp_virtual_keyboard_v1) with the standard
// evdev keymap that xkbcommon builds from its default rules (evdev, pc105,
// us) and a virtual pointer (zwlr_virtual_pointer_v1), then reads commands
// from its standard input, one a line:
//
//   key CODE     press and release the key of Linux input code CODE
//   down CODE    press it
//   up CODE      release it
//   move X Y     put the pointer at (X, Y) of the output layout
//   click        press and release the left button
//   press        press the left button
//   release      release it
//
// and answers each with "ok" once the compositor has handled it (a round
// trip), or "error: …". Key codes are what the kernel reports (KEY_A = 30);
// the client keeps the keymap's modifier state the way a compositor does
// for a real keyboard (xkb_state_update_key) and sends it after each key,
// so Num Lock, Shift and the rest lock, latch and clear as they would.
//
//   wayland_virtual_input --extent WIDTHxHEIGHT   (the layout's size)
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    const std::string which = interface;
    if (which == wl_seat_interface.name && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void onGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

std::uint32_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap text in a sealed memory file, as the protocol hands it over.
int keymapFile(const std::string& text) {
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const char* at = text.c_str();
    std::size_t left = text.size() + 1;  // with its terminating zero
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written <= 0) {
            close(fd);
            return -1;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return fd;
}

class VirtualInput {
  public:
    bool start(std::string& problem);
    // Runs one command line; false with `problem` set when it failed.
    bool run(const std::string& line, std::string& problem);

  private:
    void key(std::uint32_t code, bool press);
    bool roundTrip(std::string& problem);

    wl_display* display_ = nullptr;
    Globals globals_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;

  public:
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

bool VirtualInput::start(std::string& problem) {
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        problem = "cannot connect to the Wayland display (WAYLAND_DISPLAY)";
        return false;
    }
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kRegistryListener, &globals_);
    if (wl_display_roundtrip(display_) < 0) {
        problem = "the compositor did not answer";
        return false;
    }
    if (globals_.seat == nullptr || globals_.keyboards == nullptr || globals_.pointers == nullptr) {
        problem = "the compositor offers no seat, virtual keyboard or virtual pointer";
        return false;
    }

    // The standard keymap: xkbcommon's own defaults, not the environment's.
    context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_ = context_ != nullptr
                  ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                  : nullptr;
    if (keymap_ == nullptr) {
        problem = "xkbcommon cannot build the evdev keymap (is xkb-data installed?)";
        return false;
    }
    state_ = xkb_state_new(keymap_);
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::string keymap = text != nullptr ? text : "";
    std::free(text);
    const int fd = keymapFile(keymap);
    if (fd < 0) {
        problem = std::string("cannot hand the keymap over: ") + std::strerror(errno);
        return false;
    }

    keyboard_ =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_.keyboards, globals_.seat);
    zwp_virtual_keyboard_v1_keymap(keyboard_, XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                                   static_cast<std::uint32_t>(keymap.size() + 1));
    close(fd);
    pointer_ =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals_.pointers, globals_.seat);
    return roundTrip(problem);
}

bool VirtualInput::roundTrip(std::string& problem) {
    if (wl_display_roundtrip(display_) < 0) {
        problem = "the compositor closed the connection (protocol error " +
                  std::to_string(wl_display_get_error(display_)) + ")";
        return false;
    }
    return true;
}

void VirtualInput::key(std::uint32_t code, bool press) {
    zwp_virtual_keyboard_v1_key(
        keyboard_, nowMs(), code,
        press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // A compositor runs a real keyboard's keys through its keymap's state;
    // a virtual keyboard's state is its client's to send.
    const xkb_state_component changed =
        xkb_state_update_key(state_, code + 8, press ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (changed != 0) {
        zwp_virtual_keyboard_v1_modifiers(
            keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    }
}

bool VirtualInput::run(const std::string& line, std::string& problem) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "key" || command == "down" || command == "up") {
        long code = -1;
        if (!(words >> code) || code < 1 || code > 0x2FF) {
            problem = "a key code (1–767) is missing";
            return false;
        }
        const auto evdev = static_cast<std::uint32_t>(code);
        if (command != "up") {
            key(evdev, true);
        }
        if (command != "down") {
            key(evdev, false);
        }
    } else if (command == "move") {
        long x = -1;
        long y = -1;
        if (!(words >> x >> y) || x < 0 || y < 0 || x >= width || y >= height) {
            problem = "a position inside the layout is missing";
            return false;
        }
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, nowMs(), static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), width, height);
        zwlr_virtual_pointer_v1_frame(pointer_);
    } else if (command == "click" || command == "press" || command == "release") {
        if (command != "release") {
            zwlr_virtual_pointer_v1_button(pointer_, nowMs(), kLeftButton,
                                           WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        if (command != "press") {
            zwlr_virtual_pointer_v1_button(pointer_, nowMs(), kLeftButton,
                                           WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
    } else if (!command.empty()) {
        problem = "unknown command \"" + command + "\"";
        return false;
    }
    return roundTrip(problem);
}

}  // namespace

int main(int argc, char** argv) {
    VirtualInput input;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--extent") {
            unsigned width = 0;
            unsigned height = 0;
            if (std::sscanf(argv[i + 1], "%ux%u", &width, &height) == 2) {
                input.width = width;
                input.height = height;
            }
        }
    }
    if (input.width == 0 || input.height == 0) {
        std::fprintf(stderr, "usage: %s --extent WIDTHxHEIGHT\n", argv[0]);
        return 2;
    }
    std::string problem;
    if (!input.start(problem)) {
        std::fprintf(stderr, "wayland_virtual_input: %s\n", problem.c_str());
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (input.run(line, problem)) {
            std::cout << "ok" << std::endl;
        } else {
            std::cout << "error: " << problem << std::endl;
            if (problem.rfind("the compositor", 0) == 0) {
                return 1;
            }
        }
    }
    return 0;
}
