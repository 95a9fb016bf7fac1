// tavrinex-gadget: test equipment for the kernel stage. Builds a USB HID
// gadget (0C45:5004) in configfs on a device controller (dummy_hcd in the
// test machine), so that the same kernel sees it as a keyboard plugged into
// a USB port, and answers every control report with the virtual keyboard's
// firmware model (VirtualKeyboard: the same code, memory areas and state
// file as the virtual backend).
//
//   tavrinex-gadget NAME split|shared|single UDC STATE_FILE RUN_DIR
//
// On exit (quit, SIGTERM) the gadget is unbound and taken out of configfs.
// Commands arrive as lines on the FIFO RUN_DIR/NAME.cmd:
//   unplug | plug | bank | lighting | consumer CODE | latency US | store | quit
// After each one RUN_DIR/NAME.ack holds the number of commands done; the
// last LED report taken is in RUN_DIR/NAME.led as hex. RUN_DIR/NAME.ready
// appears once the gadget is bound and its nodes are open.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gadget_descriptors.h"
#include "hidserv/virtual_atomic_write.h"
#include "hidserv/virtual_keyboard.h"

namespace {

using namespace tavrinex;
namespace fs = std::filesystem;

volatile sig_atomic_t g_quit = 0;

void onSignal(int) {
    g_quit = 1;
}

// configfs attributes are kernel objects, not files on a disk: they are
// written in place, whole, with one write.
bool writeAttribute(const fs::path& file, const void* bytes, std::size_t size) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "gadget: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    const ssize_t written = ::write(fd, bytes, size);
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(size)) {
        std::fprintf(stderr, "gadget: cannot write %s: %s\n", file.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

bool writeText(const fs::path& file, const std::string& text) {
    return writeAttribute(file, text.data(), text.size());
}

bool writeResult(const fs::path& file, const std::string& text) {
    return hidserv::writeFileAtomic(
        file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0644);
}

struct Node {
    gadget::HidFunction function;
    int fd = -1;
};

// The /dev/hidgN node whose device number configfs gives for the function.
std::string nodeOf(const fs::path& function) {
    FILE* file = std::fopen((function / "dev").c_str(), "re");
    if (file == nullptr) {
        return {};
    }
    unsigned major = 0;
    unsigned minor = 0;
    const int got = std::fscanf(file, "%u:%u", &major, &minor);
    std::fclose(file);
    if (got != 2) {
        return {};
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        struct stat info {};
        if (entry.path().filename().string().starts_with("hidg") &&
            ::stat(entry.path().c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
            ::major(info.st_rdev) == major && ::minor(info.st_rdev) == minor) {
            return entry.path();
        }
    }
    return {};
}

// Sends the keyboard's input reports on the node of their collection.
class GadgetSink final : public hidserv::EventSink {
  public:
    explicit GadgetSink(std::vector<Node>& nodes) : nodes_(nodes) {}

    void inputReport(const hidserv::Collection& collection, std::span<const std::uint8_t> report,
                     bool, hidserv::Clock::time_point deliverAt) override {
        const unsigned wanted = collection == hidserv::kConsumerCollection
                                    ? static_cast<unsigned>(gadget::Carries::Consumer)
                                    : static_cast<unsigned>(gadget::Carries::Control);
        std::this_thread::sleep_until(deliverAt);
        for (const Node& node : nodes_) {
            if ((node.function.carries & wanted) != 0) {
                send(node.fd, report);
                return;
            }
        }
    }
    void devicesChanged() override {}

  private:
    // A host that does not poll the endpoint must not stop the gadget: the
    // report waits at most a second, then is dropped.
    static void send(int fd, std::span<const std::uint8_t> report) {
        pollfd out{fd, POLLOUT, 0};
        if (::poll(&out, 1, 1000) <= 0) {
            std::fprintf(stderr, "gadget: the host took no report for a second, dropped one\n");
            return;
        }
        if (::write(fd, report.data(), report.size()) != static_cast<ssize_t>(report.size())) {
            std::fprintf(stderr, "gadget: sending a report failed: %s\n", std::strerror(errno));
        }
    }

    std::vector<Node>& nodes_;
};

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    char part[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(part, sizeof part, "%02x", byte);
        text += part;
    }
    return text + "\n";
}

class Gadget {
  public:
    Gadget(std::string name, gadget::Layout layout, std::string udc, fs::path state, fs::path run)
        : name_(std::move(name)),
          layout_(layout),
          udc_(std::move(udc)),
          run_(std::move(run)),
          root_(fs::path("/sys/kernel/config/usb_gadget") / name_),
          keyboard_({std::move(state), 0}),
          sink_(nodes_) {}
    ~Gadget() {
        closeNodes();
        destroy();
    }

    // Unbinds and takes the gadget out of configfs, so that its functions
    // can be made again (the kernel has only a few HID gadget functions).
    void destroy() {
        std::error_code error;
        if (!fs::exists(root_, error)) {
            return;
        }
        bind(false);
        for (const gadget::HidFunction& function : gadget::functionsFor(layout_)) {
            fs::remove(root_ / "configs/c.1" / ("hid." + function.name), error);
        }
        for (const fs::path& dir : {root_ / "configs/c.1/strings/0x409", root_ / "configs/c.1",
                                    root_ / "strings/0x409"}) {
            ::rmdir(dir.c_str());
        }
        for (const gadget::HidFunction& function : gadget::functionsFor(layout_)) {
            ::rmdir((root_ / "functions" / ("hid." + function.name)).c_str());
        }
        ::rmdir(root_.c_str());
    }

    bool create() {
        std::error_code error;
        fs::create_directories(root_ / "strings/0x409", error);
        fs::create_directories(root_ / "configs/c.1/strings/0x409", error);
        if (error) {
            std::fprintf(stderr, "gadget: cannot create %s: %s\n", root_.c_str(),
                         error.message().c_str());
            return false;
        }
        bool ok = writeText(root_ / "idVendor", "0x0c45") &&
                  writeText(root_ / "idProduct", "0x5004") &&
                  writeText(root_ / "bcdUSB", "0x0200") &&
                  writeText(root_ / "strings/0x409/manufacturer", "Tavrinex test equipment") &&
                  writeText(root_ / "strings/0x409/product", "Keyboard gadget " + name_) &&
                  writeText(root_ / "strings/0x409/serialnumber", name_) &&
                  writeText(root_ / "configs/c.1/strings/0x409/configuration", "keyboard") &&
                  writeText(root_ / "configs/c.1/MaxPower", "100");
        for (const gadget::HidFunction& function : gadget::functionsFor(layout_)) {
            const fs::path dir = root_ / "functions" / ("hid." + function.name);
            fs::create_directories(dir, error);
            if (error) {
                std::fprintf(stderr, "gadget: cannot make function %s: %s\n", dir.c_str(),
                             error.message().c_str());
            }
            ok = ok && !error && writeText(dir / "protocol", std::to_string(function.protocol)) &&
                 writeText(dir / "subclass", std::to_string(function.subclass)) &&
                 writeText(dir / "report_length", std::to_string(function.reportLength)) &&
                 writeAttribute(dir / "report_desc", function.descriptor.data(),
                                function.descriptor.size());
            fs::create_directory_symlink(dir, root_ / "configs/c.1" / ("hid." + function.name),
                                         error);
            ok = ok && !error;
            nodes_.push_back({function, -1});
        }
        return ok;
    }

    // The /dev/hidgN nodes exist while the gadget is bound: opened after
    // each binding, closed before each unbinding.
    bool openNodes() {
        for (Node& node : nodes_) {
            const std::string path = nodeOf(root_ / "functions" / ("hid." + node.function.name));
            node.fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (node.fd < 0) {
                std::fprintf(stderr, "gadget: no node for function %s\n",
                             node.function.name.c_str());
                return false;
            }
        }
        keyboard_.attach(&sink_);
        return true;
    }

    void closeNodes() {
        keyboard_.attach(nullptr);
        for (Node& node : nodes_) {
            if (node.fd >= 0) {
                ::close(node.fd);
                node.fd = -1;
            }
        }
    }

    bool bind(bool on) { return writeText(root_ / "UDC", on ? udc_ : std::string("\n")); }

    int serve() {
        const fs::path fifo = run_ / (name_ + ".cmd");
        ::unlink(fifo.c_str());
        if (::mkfifo(fifo.c_str(), 0600) != 0) {
            std::fprintf(stderr, "gadget: cannot make %s\n", fifo.c_str());
            return 1;
        }
        // Opened for writing too, so that no writer never means end of file.
        const int commands = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        writeResult(run_ / (name_ + ".ready"), "1\n");
        std::string pending;
        std::vector<std::uint8_t> buffer(1024);
        while (g_quit == 0) {
            std::vector<pollfd> fds{{commands, POLLIN, 0}};
            for (const Node& node : nodes_) {
                fds.push_back({node.fd, node.fd >= 0 ? short(POLLIN) : short(0), 0});
            }
            if (::poll(fds.data(), fds.size(), 200) < 0) {
                continue;
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & POLLIN) == 0 || nodes_[i - 1].fd < 0) {
                    continue;
                }
                const ssize_t got = ::read(nodes_[i - 1].fd, buffer.data(), buffer.size());
                if (got > 0) {
                    outputReport(nodes_[i - 1], {buffer.data(), static_cast<std::size_t>(got)});
                }
            }
            if ((fds[0].revents & POLLIN) != 0) {
                char text[256];
                const ssize_t got = ::read(commands, text, sizeof text);
                if (got > 0) {
                    pending.append(text, static_cast<std::size_t>(got));
                }
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    command(pending.substr(0, end));
                    pending.erase(0, end + 1);
                }
            }
        }
        keyboard_.storeIfChanged();
        return 0;
    }

  private:
    void outputReport(const Node& node, std::span<const std::uint8_t> report) {
        constexpr std::uint8_t kLedReportId = 5;
        const unsigned carries = node.function.carries;
        const bool led = (carries & static_cast<unsigned>(gadget::Carries::Led)) != 0 &&
                         ((carries & static_cast<unsigned>(gadget::Carries::Control)) == 0 ||
                          report[0] == kLedReportId);
        if (led) {
            keyboard_.writeOutput(hidserv::kLedCollection, report);
            writeResult(run_ / (name_ + ".led"), hex(report));
        } else if ((carries & static_cast<unsigned>(gadget::Carries::Control)) != 0) {
            keyboard_.writeOutput(hidserv::kControlCollection, report);
        }
        // Reports to the boot keyboard (its lock lights) are taken and left.
    }

    void command(const std::string& line) {
        char verb[32] = {};
        long value = 0;
        const int fields = std::sscanf(line.c_str(), "%31s %li", verb, &value);
        const std::string what = fields >= 1 ? verb : "";
        if (what == "unplug") {
            closeNodes();
            bind(false);
            keyboard_.unplug();
        } else if (what == "plug") {
            keyboard_.plug();
            if (!bind(true) || !openNodes()) {
                std::fprintf(stderr, "gadget: plugging in again failed\n");
            }
        } else if (what == "bank") {
            keyboard_.pressBankKey();
        } else if (what == "lighting") {
            keyboard_.pressLightingKey();
        } else if (what == "consumer" && fields == 2) {
            keyboard_.sendConsumer(static_cast<std::uint16_t>(value));
        } else if (what == "latency" && fields == 2) {
            keyboard_.setLatencyUs(static_cast<std::uint32_t>(value));
        } else if (what == "store") {
            keyboard_.storeIfChanged();
        } else if (what == "quit") {
            g_quit = 1;
        } else {
            std::fprintf(stderr, "gadget: unknown command \"%s\"\n", line.c_str());
        }
        ++done_;
        writeResult(run_ / (name_ + ".ack"), std::to_string(done_) + "\n");
    }

    const std::string name_;
    const gadget::Layout layout_;
    const std::string udc_;
    const fs::path run_;
    const fs::path root_;
    std::vector<Node> nodes_;
    hidserv::VirtualKeyboard keyboard_;
    GadgetSink sink_;
    unsigned done_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string layoutName = argc == 6 ? argv[2] : "";
    if (layoutName != "split" && layoutName != "shared" && layoutName != "single") {
        std::fprintf(stderr,
                     "usage: tavrinex-gadget NAME split|shared|single UDC STATE_FILE RUN_DIR\n");
        return 2;
    }
    const gadget::Layout layout = layoutName == "split"    ? gadget::Layout::Split
                                  : layoutName == "shared" ? gadget::Layout::Shared
                                                           : gadget::Layout::Single;
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    Gadget device(argv[1], layout, argv[3], argv[4], argv[5]);
    if (!device.create() || !device.bind(true) || !device.openNodes()) {
        std::fprintf(stderr, "gadget: %s could not be made\n", argv[1]);
        return 1;
    }
    return device.serve();
}
