#pragma once
// The running program's name, object and interface on the session bus
// (resources/dbus/org.tavrinex.Tavrinex1.xml describes the interface).

namespace tavrinex::cli {

inline constexpr char kBusName[] = "org.tavrinex.Tavrinex";
inline constexpr char kBusObjectPath[] = "/org/tavrinex/Tavrinex";
inline constexpr char kBusInterface[] = "org.tavrinex.Tavrinex1";
// Calls that can be taken back while they wait their turn, at a path of
// their own; served on a thread beside the window's, so that taking a call
// back is answered while another call runs.
inline constexpr char kBusCallsPath[] = "/org/tavrinex/Tavrinex/Calls";
inline constexpr char kBusCallsInterface[] = "org.tavrinex.Tavrinex1.Calls";

// Error names of the interface, one per exit code of tavrinexctl.
inline constexpr char kBusErrorKeyboard[] = "org.tavrinex.Tavrinex1.Error.Keyboard";
inline constexpr char kBusErrorUsage[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kBusErrorNoKeyboard[] = "org.tavrinex.Tavrinex1.Error.NoKeyboard";
inline constexpr char kBusErrorNoAccess[] = "org.tavrinex.Tavrinex1.Error.NoAccess";
inline constexpr char kBusErrorPendingChange[] = "org.tavrinex.Tavrinex1.Error.PendingChange";
inline constexpr char kBusErrorAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
// A call taken back by its caller before it began: nothing was sent.
inline constexpr char kBusErrorCancelled[] = "org.tavrinex.Tavrinex1.Error.Cancelled";

// Why a file named by a relative path is refused for a caller on the bus,
// whichever way it asked (Backup, Restore or Command).
inline constexpr char kBusRelativePathText[] =
    "the file is named by an absolute path: the program does not share the caller's working "
    "folder";

}  // namespace tavrinex::cli
