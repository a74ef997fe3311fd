#pragma once

#include <QByteArray>
#include <QString>

/// The home folder the per-user folders (settings, logs, caches, downloads, backups) are made
/// in. Qt takes it from HOME alone: without HOME it uses "/", so a program started by a
/// service or with `env -i` would write /.local and /.cache, which its user does not own and
/// which no later run with HOME set finds.
class HomeFolder
{
public:
    /// Sets HOME, when it is unset or empty, to the user's home folder from the password
    /// database, or when that names no folder to a new private temporary folder, and says
    /// which in one line on standard error, after "<program>: ". Call it first in main,
    /// before anything asks QStandardPaths or QDir::homePath.
    static void ensure(const char* program);

    /// ensure() with the password database's answer given (empty when it has none).
    /// Returns the line written, empty when HOME was set already.
    static QString ensure(const char* program, const QByteArray& passwordDatabaseHome);

    /// The home folder the password database gives the user running the program; empty
    /// when it has no entry.
    static QByteArray fromPasswordDatabase();
};
