// The running program's session-bus interface, called in this process as
// the bus would call it (there is no bus: a call from inside the process is
// answered the same way, and a refusal is kept for the caller), on the
// virtual keyboard, with any words for Command and any arguments for the
// typed methods. Every call ends with a known exit code, or a known error
// name; every failure says why; --json output is a JSON document; the
// window hears of a change exactly when one may have been sent; a busy
// window refuses everything; a file not named by an absolute path is
// refused before anything is read or written; a colour above 0xFFFFFF is
// refused as bad input.
//
// Input: byte 0: bit 0 --json, bit 1 the window is busy, bits 2-3 a fault
// of the keyboard (none, wrong command, error status, unplugged after some
// reports) and bits 4-7 how many reports before it; byte 1: the method
// (0 Command, 1-15 the typed methods in the interface's order); byte 2 the
// profile (signed); bytes 3-6 a colour (little-endian); then the strings
// (Command's words, or the typed method's texts) apart by NUL bytes. Inputs
// whose words hold a '/' are skipped (a file outside this run's folder could
// be written); the files backup and restore name, and an absolute path for
// Backup or Restore, are put into that folder.
#include <unistd.h>

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/bus_names.h"
#include "cli/cli_values.h"
#include "cli/commands.h"
#include "device/device_events.h"
#include "device/hidserv_binding.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "hidserv/hidserv_api.h"
#include "hidserv/hidserv_virtual.h"
#include "ui/main/bus_service.h"

namespace {

using namespace tavrinex;

class Host final : public ui::BusServiceHost {
  public:
    std::string busyReason(bool) const override { return busy ? "a dialog is open" : ""; }
    void showKeyboardChanged() override { ++changes; }
    bool busy = false;
    int changes = 0;
};

std::filesystem::path g_work;   // where the commands' files are put
std::filesystem::path g_files;  // where the typed methods' absolute names are put

void setUpOnce() {
    const std::filesystem::path& folder = fuzzing::fuzzFolder();
    g_work = folder / "work";
    g_files = folder / "files";
    std::filesystem::create_directories(g_work);
    std::filesystem::create_directories(g_files);
    ::setenv("HIDSERV_BACKEND", "virtual", 1);
    ::setenv("HIDSERV_VIRTUAL_STATE", (folder / "keyboard.state").c_str(), 1);
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    // The program's binding, to the library linked into this process.
    device::HidServLibrary library;
    library.Init = &::Init;
    library.RequestGetDeviceCount = &::RequestGetDeviceCount;
    library.RequestWriteOne = &::RequestWriteOne;
    library.RequestAsyncRead = &::RequestAsyncRead;
    library.RequestStatusWrite = &::RequestStatusWrite;
    library.DeleteRequestFromUnitId = &::DeleteRequestFromUnitId;
    library.Debug = &::Debug;
    library.End = &::End;
    library.DeleteRequestFromHandle = &::DeleteRequestFromHandle;
    library.RequestWrite = &::RequestWrite;
    library.RequestStatusGet = &::RequestStatusGet;
    library.RequestStatusSetFeature = &::RequestStatusSetFeature;
    device::bindHidServEntryPoints(library);
    FUZZ_CHECK(::Init(0) > 0);
    device::SubscribeControl();
}

bool emptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::is_empty(folder);
}

void clearFolder(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::remove_all(entry.path());
    }
}

bool knownExitCode(int code) {
    return code == cli::kExitOk || code == cli::kExitKeyboard || code == cli::kExitUsage ||
           code == cli::kExitNoKeyboard || code == cli::kExitNoAccess || code == cli::kExitPending;
}

bool knownErrorName(const QString& name) {
    for (const char* known : {cli::kBusErrorKeyboard, cli::kBusErrorUsage, cli::kBusErrorNoKeyboard,
                              cli::kBusErrorNoAccess, cli::kBusErrorPendingChange}) {
        if (name == QLatin1String(known)) {
            return true;
        }
    }
    return false;
}

// A caller's words come back in messages only with control characters
// escaped: nothing in what a terminal shows moves its cursor or sets its
// colours.
bool terminalSafe(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
            return false;
        }
    }
    return true;
}

void command(ui::BusService& service, Host& host, const std::vector<std::string>& words,
             bool json) {
    // A file a command names goes to this run's folder.
    const bool namesFile = !words.empty() && (words[0] == "backup" || words[0] == "restore");
    QStringList list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool file = namesFile && i > 0 && !words[i].starts_with('-');
        list << QString::fromStdString(file ? (g_work / words[i]).string() : words[i]);
    }
    // What the bus hands over is UTF-16: what the command sees.
    std::vector<std::string> seen;
    for (const QString& word : list) {
        seen.push_back(word.toStdString());
    }
    int code = -1;
    QString out;
    QString err;
    service.Command(list, json, code, out, err);
    FUZZ_CHECK(knownExitCode(code));
    FUZZ_CHECK(code == cli::kExitOk || !err.trimmed().isEmpty());
    FUZZ_CHECK(terminalSafe(err.toStdString()));
    if (host.busy) {
        FUZZ_CHECK(code == cli::kExitPending && err.contains(QLatin1String("a dialog is open")));
        FUZZ_CHECK(host.changes == 0);
        return;
    }
    FUZZ_CHECK(host.changes == (cli::changesKeyboard(seen) && code != cli::kExitUsage ? 1 : 0));
    if (json && code == cli::kExitOk && !out.trimmed().isEmpty()) {
        FUZZ_CHECK(!QJsonDocument::fromJson(out.toUtf8()).isNull());
    }
}

void typed(ui::BusService& service, Host& host, int method, int profile, std::uint32_t colour,
           std::vector<std::string> texts) {
    texts.resize(3);
    const QString a = QString::fromStdString(texts[0]);
    const QString b = QString::fromStdString(texts[1]);
    const QString c = QString::fromStdString(texts[2]);
    // An absolute name goes to this run's folder; any other is passed on as
    // it is (and must be refused).
    const QString file =
        a.startsWith(u'/') ? QString::fromStdString((g_files / texts[0].substr(1)).string()) : a;
    const bool absoluteFile = file.startsWith(u'/');
    // A name that is not absolute would be taken from the working folder
    // (this run's, the fuzzer's): it must be refused before it is used.
    const bool relativeFile = (method == 14 || method == 15) && !absoluteFile;
    if (relativeFile && (texts[0].empty() || std::filesystem::exists(texts[0]))) {
        return;
    }
    QString text;
    int number = -7;
    bool mustRefuse = host.busy;
    switch (method) {
        case 1:
            service.GetInfo(text);
            break;
        case 2:
            service.GetActiveProfile(number);
            break;
        case 3:
            service.SetActiveProfile(profile);
            break;
        case 4:
            service.GetKeys(profile, text);
            break;
        case 5:
            service.SetKey(profile, a, b);
            break;
        case 6:
            service.GetMacros(text);
            break;
        case 7:
            service.AddMacro(a, profile, b);
            break;
        case 8:
            service.RemoveMacro(a);
            break;
        case 9:
            service.GetLighting(profile, text);
            break;
        case 10:
            service.SetLighting(profile, a, b);
            mustRefuse = mustRefuse || a == QLatin1String("show");
            break;
        case 11:
            service.SetUserMode(profile, static_cast<int>(colour % 16));
            break;
        case 12:
            service.SetKeyColour(profile, a, colour);
            mustRefuse = mustRefuse || colour > 0xFFFFFF;
            break;
        case 13:
            service.FillKeyColours(profile, colour);
            mustRefuse = mustRefuse || colour > 0xFFFFFF;
            break;
        case 14:
            service.Backup(file);
            mustRefuse = mustRefuse || !absoluteFile;
            break;
        default:
            service.Restore(file);
            mustRefuse = mustRefuse || !absoluteFile;
            break;
    }
    (void)c;
    const ui::BusService::Refusal& refusal = service.lastRefusal();
    if (!refusal.name.isEmpty()) {
        FUZZ_CHECK(knownErrorName(refusal.name));
        FUZZ_CHECK(!refusal.text.trimmed().isEmpty());
        FUZZ_CHECK(!refusal.text.startsWith(QLatin1String("tavrinexctl: ")));
        FUZZ_CHECK(text.isEmpty());
    } else {
        FUZZ_CHECK(!mustRefuse);
        FUZZ_CHECK(method != 2 || (number >= 0 && number <= 2));
    }
    // A busy window refuses every call the arguments of which are not
    // refused on their own first (a file's name is the command's to check,
    // which a busy window does not run).
    const bool badArguments = method == 10 && a == QLatin1String("show");
    if (host.busy && !badArguments) {
        FUZZ_CHECK(refusal.name == QLatin1String(cli::kBusErrorPendingChange));
    }
    if ((method == 12 || method == 13) && colour > 0xFFFFFF && !host.busy) {
        FUZZ_CHECK(refusal.name == QLatin1String(cli::kBusErrorUsage));
    }
    if (relativeFile) {
        const bool written = std::filesystem::exists(texts[0]);
        std::filesystem::remove(texts[0]);
        FUZZ_CHECK(!written);
        FUZZ_CHECK(refusal.name ==
                   QLatin1String(host.busy ? cli::kBusErrorPendingChange : cli::kBusErrorUsage));
        FUZZ_CHECK(host.changes == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    if (size < 7) {
        return 0;
    }
    std::vector<std::string> strings;
    {
        std::string_view rest(reinterpret_cast<const char*>(data) + 7, size - 7);
        while (!rest.empty() && strings.size() < 16) {
            const std::size_t end = std::min(rest.find('\0'), rest.size());
            strings.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    const int method = data[1] % 16;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        // Backup's and Restore's first text is handled above; any other '/'
        // could name a file outside this run's folder.
        const bool fileName = method >= 14 && i == 0;
        if (!fileName && strings[i].find('/') != std::string::npos) {
            return 0;
        }
        if (fileName && !strings[i].starts_with('/') && strings[i].find('/') != std::string::npos) {
            return 0;
        }
    }

    ::HidServVirtual_Reset();
    static constexpr std::uint32_t kFaults[] = {HIDSERV_FAULT_NONE, HIDSERV_FAULT_WRONG_COMMAND,
                                                HIDSERV_FAULT_ERROR_STATUS,
                                                HIDSERV_FAULT_REMOVE_AFTER};
    const std::uint32_t fault = kFaults[(data[0] >> 2) & 3];
    const std::uint32_t after = data[0] >> 4;
    if (fault == HIDSERV_FAULT_REMOVE_AFTER) {
        ::HidServVirtual_InjectFault(fault, after, 0);
    } else if (fault != HIDSERV_FAULT_NONE) {
        ::HidServVirtual_InjectFaultAfter(fault, 1, 0xFF, after);
    }

    Host host;
    host.busy = (data[0] & 2) != 0;
    ui::BusService service(host);
    if (method == 0) {
        command(service, host, strings, (data[0] & 1) != 0);
    } else {
        const int profile = static_cast<std::int8_t>(data[2]);
        const std::uint32_t colour = static_cast<std::uint32_t>(data[3]) | data[4] << 8 |
                                     data[5] << 16 | static_cast<std::uint32_t>(data[6]) << 24;
        typed(service, host, method, profile, colour, strings);
    }
    // Only the commands' files are written here.
    if (method != 0) {
        FUZZ_CHECK(emptyFolder(g_work));
    }
    clearFolder(g_work);
    clearFolder(g_files);
    return 0;
}
