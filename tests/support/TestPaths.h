#pragma once

#include <QFile>
#include <QString>

/// Where the tests find the project's files and the built programs.
namespace TestPaths {
inline QString sourceDir()
{
    return QStringLiteral(QUINTREL_SOURCE_DIR);
}
inline QString binDir()
{
    return QStringLiteral(QUINTREL_BIN_DIR);
}
inline QString dataDir()
{
    return QStringLiteral(QUINTREL_TEST_DATA_DIR);
}
inline QString editor()
{
    return binDir() + QStringLiteral("/quintrel-editor");
}
inline QString simulator()
{
    return binDir() + QStringLiteral("/quintrel-sim");
}
inline QString cli()
{
    return binDir() + QStringLiteral("/quintrel-cli");
}
/// @p path, created empty when it is not there yet: quintrel-cli refuses a --settings file
/// that does not exist.
inline QString cliSettings(const QString& path)
{
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    return path;
}
} // namespace TestPaths
