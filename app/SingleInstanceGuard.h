#pragma once

#include <QString>
#include <functional>

/// Keeps one editor running per user. The first start claims a lock file in the runtime
/// folder (held until the process ends; the system drops it when the process dies, so a
/// crash never blocks a later start) and, once the application object exists, serves a
/// user-only local socket on which later starts ask it to bring its window to the front,
/// opening the preset they were given first.
class SingleInstanceGuard
{
public:
    /// The window title the running instance raises.
    static const char* windowTitle();

    /// Call before the application object exists. Returns false when this process is the
    /// only instance (it then holds the claim until it ends). Returns true when another
    /// instance runs: that instance has been asked to show, raise and activate its window,
    /// and the caller should end at once with exit code 0.
    /// With @p presetFile (an absolute path), the running instance is asked to open that
    /// preset before it comes to the front.
    static bool isAnotherInstanceRunning(const QString& key, const QString& presetFile = QString());

    /// What the running instance does with a preset a later start hands over.
    using OpenHandler = std::function<void(const QString& path)>;
    static void setOpenHandler(OpenHandler handler);

    /// Call once the application object exists, after isAnotherInstanceRunning returned
    /// false: starts answering later starts. Returns false (with one log line) when the
    /// socket cannot be served; the process then runs without bringing itself forward.
    static bool startListening();

    /// The local socket path for a key: in the runtime folder, named after key and user.
    static QString serverName(const QString& key);
    /// The lock file path for a key, beside the socket.
    static QString lockFilePath(const QString& key);
};
