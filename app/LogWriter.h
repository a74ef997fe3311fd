#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

/// Writes every Qt diagnostic message into hourly HTML log files (one <div> per message,
/// colour-coded by kind, with a selector that filters by kind) and mirrors the plain line to
/// standard error. All state is process-wide; every operation is safe from any thread once
/// install() has run.
class LogWriter
{
public:
    using Clock = std::function<QDateTime()>;

    /// Sets the log folder (<data location>/<folderName>) and the file limit, creates the
    /// folder, deletes the lowest-named files beyond maxFiles and installs
    /// logHandlerKeepOpen (keepOpen true) or logHandlerPerMessage as the Qt message handler.
    static void install(const QString& folderName, int maxFiles, bool keepOpen);

    /// Message handler that keeps the current hour's file open across messages.
    static void logHandlerKeepOpen(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message);
    /// Message handler that opens, appends to and closes the file for every message.
    static void logHandlerPerMessage(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message);

    /// "d", "i", "w", "c" or "f".
    static QString classLetter(QtMsgType type);
    /// The time text, a blank and the message: what standard error shows.
    static QString plainLine(const QDateTime& time, const QString& message);
    /// One <div> of the message's class holding the HTML-escaped plain line, ended by "\r\n".
    /// Characters that XML forbids (controls other than tab, line feed and carriage return;
    /// U+FFFE, U+FFFF) show as escapes such as "\u001b", so that every element stays
    /// well-formed.
    static QString element(QtMsgType type, const QString& plainLine);
    /// The file a message written at this time goes to.
    static QString filePath(const QDateTime& time);
    /// The text a new log file starts with (before its "\r\n"); built by install().
    static QString pageHeader();
    /// The page header with the heading linked to the given address (none when empty).
    static QString buildPageHeader(const QString& headingLink);
    /// The folder the files go to; empty before install().
    static QString logFolder();

    /// Replaces the local clock (tests cross an hour with it); an empty clock restores it.
    static void setClock(Clock clock);
    /// Replaces the per-user data location under which the log folder lies (tests);
    /// an empty path restores it. Takes effect at the next install().
    static void setDataLocation(const QString& path);
    /// Closes the kept-open file and forgets it and the running count, the state a freshly
    /// started process has.
    static void closeFile();
};

/// Installs the log writer: see LogWriter::install.
void installLogHandler(const QString& folderName, int maxFiles, bool keepOpen);
