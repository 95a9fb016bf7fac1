/*
 * Runs one virtual keyboard behind the backend interface and keeps a process-wide list of those
 * that are started. Starting attaches the event sink, arms a fault given in the environment, opens
 * the control socket and then registers the keyboard; stopping undoes this and stores the memory.
 * Control lines arrive on the socket server's thread and act on the same keyboard object the
 * backend calls use. The registry's mutex guards the list, which also serves lookups of the latest
 * keyboard.
 */
#include "hidserv/virtual_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "hidserv/backend.h"
#include "hidserv/virtual_control_protocol.h"
#include "hidserv/virtual_control_server.h"
#include "hidserv/virtual_paths.h"

namespace tavrinex::hidserv {
namespace {

// Started virtual backends, the latest last. At process end each one's
// memory is stored and its socket removed: the program never ends the
// library, so its backend is never stopped otherwise.
class Registry {
  public:
    struct Entry {
        std::shared_ptr<VirtualKeyboard> keyboard;
        // Not owned: points into the backend, so the entry has to be gone before the backend is
        // destroyed.
        ControlServer* server;
    };

    static Registry& instance() {
        // Allocated once and never deleted, so no static destructor can take it away before the
        // exit handler has used it.
        static Registry* registry = new Registry();  // still there for atexit
        return *registry;
    }

    void add(const Entry& entry) {
        std::lock_guard lock(mutex_);
        // One handler covers every entry, so it is registered with the first one only.
        if (!exitHandlerSet_) {
            std::atexit([] { instance().atExit(); });
            exitHandlerSet_ = true;
        }
        entries_.push_back(entry);
    }

    void remove(const VirtualKeyboard* keyboard) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_,
                      [&](const Entry& entry) { return entry.keyboard.get() == keyboard; });
    }

    std::shared_ptr<VirtualKeyboard> latest() {
        std::lock_guard lock(mutex_);
        return entries_.empty() ? nullptr : entries_.back().keyboard;
    }

  private:
    void atExit() {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_) {
            // The server stops first, so no control line can change the memory after it has been
            // stored.
            entry.server->stop();
            entry.keyboard->storeIfChanged();
        }
        entries_.clear();
    }

    std::mutex mutex_;
    std::vector<Entry> entries_;
    bool exitHandlerSet_ = false;
};

class VirtualBackend final : public Backend {
  public:
    VirtualBackend()
        : keyboard_(std::make_shared<VirtualKeyboard>(virtualKeyboardOptionsFromEnvironment())) {}
    ~VirtualBackend() override { stop(); }

    bool start(EventSink& sink) override {
        if (started_) {
            return true;
        }
        // The sink is in place before a fault is armed or a control line can arrive.
        keyboard_->attach(&sink);
        // A fault armed from the start ("KIND COUNT [PARAM [AFTER]]"): a test
        // breaks a program's command in its middle, before any control
        // socket could be reached.
        if (const char* fault = std::getenv("HIDSERV_VIRTUAL_FAULT"); fault != nullptr && *fault) {
            // A value of "drop 3" becomes the line "fault drop 3". A refused one is only printed,
            // and the start goes on without it.
            const std::string answer = answerControlLine(*keyboard_, std::string("fault ") + fault);
            if (answer != "ok") {
                std::fprintf(stderr, "hidserv: HIDSERV_VIRTUAL_FAULT: %s\n", answer.c_str());
            }
        }
        if (const auto socket = controlSocketPath()) {
            // A plain pointer is enough: stop() joins the server's thread while keyboard_ still
            // holds the object. The result of the server's start is not used, so the keyboard also
            // runs without a control socket.
            VirtualKeyboard* keyboard = keyboard_.get();
            server_.start(*socket, [keyboard](std::string_view line) {
                return answerControlLine(*keyboard, line);
            });
        }
        Registry::instance().add({keyboard_, &server_});
        started_ = true;
        return true;
    }

    void stop() override {
        if (!started_) {
            return;
        }
        // Leaving the registry comes first, so the exit handler no longer finds this server;
        // storing comes last, once control lines have ended.
        Registry::instance().remove(keyboard_.get());
        server_.stop();
        keyboard_->attach(nullptr);
        keyboard_->storeIfChanged();
        started_ = false;
    }

    int deviceCount(const Collection& collection) override {
        return keyboard_->deviceCount(collection);
    }

    int accessProblem(std::string& node) override { return keyboard_->accessProblem(node); }
    std::string keyboardName() override { return keyboard_->keyboardName(); }

    int writeOutput(const Collection& collection, std::span<const std::uint8_t> report,
                    bool /*all: there is one keyboard*/) override {
        return keyboard_->writeOutput(collection, report);
    }

    // The keyboard has no feature reports.
    int getFeature(const Collection& /*collection*/, std::span<std::uint8_t> /*buffer*/) override {
        return -1;
    }
    int sendFeature(const Collection& /*collection*/,
                    std::span<const std::uint8_t> /*report*/) override {
        return 0;
    }

  private:
    std::shared_ptr<VirtualKeyboard> keyboard_;
    ControlServer server_;
    bool started_ = false;
};

}  // namespace

VirtualKeyboard::Options virtualKeyboardOptionsFromEnvironment() {
    VirtualKeyboard::Options options;
    options.statePath = virtualStatePath();
    if (const char* text = std::getenv("HIDSERV_VIRTUAL_LATENCY_US")) {
        // Text that is no number, or is above ten million, leaves the default in place; "0x3E8" is
        // taken as 1000.
        if (const auto value = parseNumber(text, 10'000'000)) {
            options.latencyUs = *value;
        }
    }
    return options;
}

std::shared_ptr<VirtualKeyboard> runningVirtualKeyboard() {
    return Registry::instance().latest();
}

std::unique_ptr<Backend> makeVirtualBackend() {
    return std::make_unique<VirtualBackend>();
}

}  // namespace tavrinex::hidserv
