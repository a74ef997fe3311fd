// MyFtp against a real FTP server (pyftpdlib on 127.0.0.1, one account): the check, the
// download into the local data folder, and every way either can fail.

#include "app/AppSettings.h"
#include "firmware/MyFtp.h"
#include "support/FaultyFtpServer.h"
#include "support/FirmwareServer.h"
#include "support/MessageCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for one check or download. The waits end as soon as an outcome arrives, so the full
// 15 s pass only when none comes. It has to stay above the limits the tests set in MyFtp::Limits
// (at most 3 s for a request that is meant to time out), or the wait would give up before MyFtp
// reports its reason.
constexpr int answerTimeoutMs = 15000;

QByteArray firmwareBytes(int size)
{
    QByteArray bytes;
    // i * 7 alone repeats after 256 bytes; adding i / 256 shifts each block by one, so byte 0 is 0
    // and byte 256 is (1792 + 1) & 0xFF = 1. A lost or swapped 256-byte block therefore changes
    // the content. The whole pattern repeats only after 65536 bytes.
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7 + i / 256) & 0xFF));
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    // Gives the raw 32-byte digest, not its hex text; FirmwareServer::description() is handed this
    // form.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString localDataFolder()
{
    // The path depends on the test mode that initTestCase() switches on. init() deletes this
    // folder with all its content, so it must not be called before that.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// Every file of the local data folder, so a test can see that nothing was left behind.
QStringList localFiles()
{
    // Hidden files are listed too, so a leftover whose name starts with a dot is noticed. Sub
    // folders are not, and a folder that does not exist gives an empty list.
    return QDir(localDataFolder()).entryList(QDir::Files | QDir::Hidden);
}

// A MyFtp for a controller that runs `version`, watched for every outcome of its checks and
// downloads.
struct WatchedFtp
{
    // The member initialisers below have run by the time this body starts, so the spies already
    // listen while version and limits are set. An empty version stands for "no controller".
    explicit WatchedFtp(const char* version = "1.0.3", const MyFtp::Limits& limits = {})
    {
        ftp.setCurrentVersion(version);
        ftp.setLimits(limits);
    }

    /// Starts a check and waits for its outcome: true when exactly one came, an offer
    /// (`infos`) or a failure (`checkFailures`).
    bool check()
    {
        // Counted before the call, because an outcome can be emitted inside checkOnLineFirmware()
        // itself; qWaitFor() then returns at once. Comparing with the earlier count also lets one
        // object run several checks.
        const int before = checkOutcomes();
        ftp.checkOnLineFirmware();
        if (!QTest::qWaitFor([&] { return checkOutcomes() > before; }, answerTimeoutMs))
            return false;
        // Catches two outcomes that arrive together. One that comes after the wait has ended is
        // not seen here, so tests that care wait a little longer and count again.
        return checkOutcomes() == before + 1;
    }
    /// The last check ended in a failure and nothing has been offered.
    bool checkRefused() const { return infos.isEmpty() && checkFailures.count() == 1; }

    /// Starts the download and waits until it completes or fails.
    bool download()
    {
        // True says only that the download ended, with a failure as much as with a file. The
        // caller has to look at `completions` and `downloadFailures`, which add up over all
        // downloads of this object.
        const int before = downloadOutcomes();
        ftp.downloadFir();
        return QTest::qWaitFor([&] { return downloadOutcomes() > before; }, answerTimeoutMs);
    }

    // An up-to-date controller is reported through info() as well, so it counts as an answer and
    // not as a failure.
    int checkOutcomes() const { return infos.count() + checkFailures.count(); }
    int downloadOutcomes() const { return completions.count() + downloadFailures.count(); }

    // MyFtp gets a function instead of fixed server data. Each call reads the settings afresh,
    // which cancelEndsTheRequestQuietly() relies on when it moves one MyFtp from server to server.
    MyFtp ftp{[] {
        return AppSettings().firmwareServer();
    }};
    // The spies have to stay below `ftp`: members are constructed in the order of their
    // declaration, and each spy connects to the finished object.
    QSignalSpy dialogs{&ftp, &MyFtp::showDialog};
    QSignalSpy infos{&ftp, &MyFtp::info};
    QSignalSpy checkFailures{&ftp, &MyFtp::checkFailed};
    QSignalSpy completions{&ftp, &MyFtp::downloadComplete};
    QSignalSpy downloadFailures{&ftp, &MyFtp::downloadFailed};
};

} // namespace

// Qt Test runs the slots in the order of their declaration, with init() before each test and each
// data row. One real server, started in initTestCase(), serves the whole class; a test that needs
// a broken or stopped server starts its own and points the settings at it. Each test publishes the
// description it needs before its check, so none depends on what an earlier one left on the
// server.
class tst_FirmwareServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void offersANewerFirmware();
    void reportsAnUpToDateController();
    void checkAgainstAServerThatIsDownFails();
    void checkWithAWrongPasswordFails();
    void refusesAnOfferThatIsNotAPlainFileName_data();
    void refusesAnOfferThatIsNotAPlainFileName();
    void refusesAnOversizedDescription();
    void refusesADescriptionThatIsNotAnObject();
    void downloadsTheOfferedFile_data();
    void downloadsTheOfferedFile();
    void refusesADownloadThatDoesNotMatchItsHash();
    void downloadOfAMissingFileLeavesNothing();
    void downloadAfterTheServerWentDownFails();
    void secondCheckWhileOneRunsIsIgnored();
    void logsTheAddressWithoutThePassword();
    void offersAFileNamedNull();
    void checkWithoutAControllerAsksNothing();
    void refusesADownloadShorterThanAnnounced_data();
    void refusesADownloadShorterThanAnnounced();
    void downloadWithNothingToCheckItByNeedsTheSetting_data();
    void downloadWithNothingToCheckItByNeedsTheSetting();
    void requestsThatTakeTooLongEndWithTheirReason_data();
    void requestsThatTakeTooLongEndWithTheirReason();
    void downloadLimitGrowsWithTheAnnouncedSize();
    void droppedConnectionIsNamed();
    void cancelEndsTheRequestQuietly();

private:
    // Holds the settings file, so the tests never write to the user's own settings; the folder is
    // removed with the test object.
    QTemporaryDir m_dir;
    FirmwareServer m_server;
};

void tst_FirmwareServer::initTestCase()
{
    // Has to come first: it moves the standard paths to a test location. Without it init() would
    // wipe the application's real local data folder.
    QStandardPaths::setTestModeEnabled(true);
    // The settings file must be in place before configureSettings() points the application at the
    // test server.
    AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
    QVERIFY(m_server.start());
    m_server.configureSettings();
}

void tst_FirmwareServer::init()
{
    // Every test starts with an existing but empty folder, so whatever localFiles() finds
    // afterwards comes from that test.
    QDir(localDataFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(localDataFolder()));
    // Tests overwrite the port or the password, or switch to another server, and a failing QVERIFY
    // leaves them early. Restoring the settings here instead of at a test's end covers that too.
    m_server.configureSettings();
}

void tst_FirmwareServer::offersANewerFirmware()
{
    m_server.publishDescription(
        FirmwareServer::description("c.bin", "1.0.4", "Faster pads.\nFixed LEDs.\n"));
    WatchedFtp run("1.0.3");
    QVERIFY(run.check());
    QCOMPARE(run.dialogs.count(), 1);
    QCOMPARE(run.checkFailures.count(), 0);
    QCOMPARE(run.infos.count(), 1);
    // info() carries name, version and notes in this order; the notes keep their line breaks, the
    // last one included.
    QCOMPARE(run.infos.at(0), (QVariantList{"c.bin", "1.0.4", "Faster pads.\nFixed LEDs.\n"}));
    QVERIFY(!run.ftp.isBusy());
}

void tst_FirmwareServer::reportsAnUpToDateController()
{
    // The published 1.1.5 is older than 1.2.0 although its last part is larger: the second part, 1
    // against 2, decides first. A comparison of the last parts alone would offer it.
    m_server.publishDescription(FirmwareServer::description("c.bin", "1.1.5", "old"));
    WatchedFtp run("1.2.0");
    QVERIFY(run.check());
    QCOMPARE(run.infos.count(), 1);
    // An empty name says "nothing newer": no offered file can have it.
    QCOMPARE(run.infos.at(0).at(0).toString(), QString());
    // QString's == takes null and empty as equal, so only isNull() can tell that the version is
    // null and not just empty.
    QVERIFY(run.infos.at(0).at(1).toString().isNull());
    QCOMPARE(run.infos.at(0).at(2).toString(), QString(""));

    // What is not offered is not downloaded either, and that is known at once.
    m_server.publishFile("c.bin", "old firmware");
    // Called directly and not through download(): no event loop runs before the next line, so the
    // count of 1 shows that the failure is emitted within the call. The file was published, so its
    // absence cannot be the cause.
    run.ftp.downloadFir();
    QCOMPARE(run.downloadFailures.count(), 1);
    QCOMPARE(run.completions.count(), 0);
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::checkAgainstAServerThatIsDownFails()
{
    // Starting and stopping a server yields a port that was free a moment ago and that nobody
    // listens on now, so the connection is refused instead of reaching some other service.
    FirmwareServer down;
    QVERIFY(down.start());
    const quint16 port = down.port();
    down.stop();
    AppSettings().setValue(QStringLiteral("Firmware/Port"), int(port));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
    QCOMPARE(run.checkFailures.at(0).at(0).toString(),
             QString("The firmware server cannot be reached"));
    QVERIFY(!run.ftp.isBusy());
}

void tst_FirmwareServer::checkWithAWrongPasswordFails()
{
    m_server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    // Only the password is changed; address and account still fit, so the refusal comes from the
    // login. init() puts the right one back for the next test.
    AppSettings().setValue(QStringLiteral("Firmware/Password"), QStringLiteral("wrong"));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
}

void tst_FirmwareServer::refusesAnOfferThatIsNotAPlainFileName_data()
{
    QTest::addColumn<QString>("name");
    // Each row breaks the rule in its own way: the first leads out of the data folder, the second
    // into a folder below it, ".." has no slash but names a directory, and the empty name is the
    // one that info() uses for "nothing newer".
    QTest::newRow("traversal") << "../../../escaped.bin";
    QTest::newRow("sub folder") << "v2/c.bin";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
}

void tst_FirmwareServer::refusesAnOfferThatIsNotAPlainFileName()
{
    QFETCH(QString, name);
    // Version 9.0.0 is newer than the controller's 1.0.3, so nothing but the name can be the
    // reason for the refusal.
    m_server.publishDescription(FirmwareServer::description(name, "9.0.0", "bad"));
    WatchedFtp run;
    MessageCapture messages;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
    QVERIFY(messages.lines(QtWarningMsg).join('\n').contains("not a plain file name"));

    // Nothing was offered, so there is nothing to download.
    run.ftp.downloadFir();
    QCOMPARE(run.downloadFailures.count(), 1);
    QCOMPARE(run.completions.count(), 0);
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::refusesAnOversizedDescription()
{
    // The spaces go in after the opening brace, where JSON allows them. The document stays valid
    // and names a newer version; only its length, MaxSize plus the JSON text itself, is over the
    // limit.
    const QByteArray padding(FirmwareDescription::MaxSize, ' ');
    m_server.publishDescription(
        FirmwareServer::description("c.bin", "1.0.4", "big").replace("{", "{" + padding));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
    QVERIFY(!run.ftp.isBusy());
}

void tst_FirmwareServer::refusesADescriptionThatIsNotAnObject()
{
    // Valid JSON with an array at the top: parsing succeeds, so the refusal has to come from the
    // test for an object.
    m_server.publishDescription(R"(["c.bin", "1.0.4"])");
    WatchedFtp run;
    MessageCapture messages;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
    // contains() on the list wants a line that is equal as a whole, unlike the searches in joined
    // text elsewhere in this class.
    QVERIFY(messages.lines().contains("document is not object"));
}

void tst_FirmwareServer::downloadsTheOfferedFile_data()
{
    QTest::addColumn<bool>("withHash");
    QTest::newRow("description without hash") << false;
    QTest::newRow("description with matching hash") << true;
}

void tst_FirmwareServer::downloadsTheOfferedFile()
{
    QFETCH(bool, withHash);
    // 71693 bytes: more than 64 KiB and no whole number of KiB, so an uneven rest at the end has
    // to be written as well.
    const QByteArray firmware = firmwareBytes(70 * 1024 + 13);
    m_server.publishFile("c.bin", firmware);
    // Without a hash, the length announced by the server is what the download is checked by. With
    // neither of them the default limits refuse the file, as
    // downloadWithNothingToCheckItByNeedsTheSetting() shows.
    m_server.publishDescription(FirmwareServer::description(
        "c.bin", "1.0.4", "notes", withHash ? sha256(firmware) : QByteArray()));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.downloadFailures.count(), 0);
    QCOMPARE(run.completions.count(), 1);
    const QString path = run.completions.at(0).at(0).toString();
    QCOMPARE(path, QDir(localDataFolder()).absoluteFilePath("c.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), firmware);
    // Exactly one file: no partial or temporary copy may remain beside the finished one.
    QCOMPARE(localFiles(), QStringList{"c.bin"});
}

void tst_FirmwareServer::refusesADownloadThatDoesNotMatchItsHash()
{
    const QByteArray firmware = firmwareBytes(5000);
    m_server.publishFile("c.bin", firmware);
    // The hash belongs to content one byte longer, while the file arrives complete with the
    // announced length. Only the comparison of the hashes can refuse it.
    m_server.publishDescription(
        FirmwareServer::description("c.bin", "1.0.4", "", sha256(firmware + "x")));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 0);
    QCOMPARE(run.downloadFailures.at(0).at(0).toString(),
             QString("The downloaded firmware is damaged"));
    QVERIFY(localFiles().isEmpty());
    QVERIFY(!run.ftp.isBusy());
}

void tst_FirmwareServer::downloadOfAMissingFileLeavesNothing()
{
    // The check succeeds although the server has no such file; that comes out only when the
    // download asks for it. No other test publishes this name.
    m_server.publishDescription(FirmwareServer::description("absent.bin", "1.0.4", ""));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.downloadFailures.count(), 1);
    QCOMPARE(run.completions.count(), 0);
    QVERIFY(localFiles().isEmpty());

    // The failed request is released: the next download runs.
    const QByteArray firmware = firmwareBytes(3000);
    m_server.publishFile("absent.bin", firmware);
    // No new check is made: the offer outlives a failed download, so the same file can be asked
    // for again.
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 1);
    QCOMPARE(run.downloadFailures.count(), 1);
}

void tst_FirmwareServer::downloadAfterTheServerWentDownFails()
{
    // A server of its own, because m_server has to keep running for the tests that follow.
    FirmwareServer second;
    QVERIFY(second.start());
    second.configureSettings();
    second.publishFile("c.bin", firmwareBytes(4000));
    second.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    WatchedFtp run;
    QVERIFY(run.check());
    // Stopped between check and download: MyFtp still holds a valid offer, but the download can no
    // longer connect.
    second.stop();
    QVERIFY(run.download());
    QCOMPARE(run.downloadFailures.count(), 1);
    QCOMPARE(run.completions.count(), 0);
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::secondCheckWhileOneRunsIsIgnored()
{
    m_server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", "notes"));
    WatchedFtp run;
    // The three calls follow each other without an event loop between them, so the first check is
    // still running when the others come. The second check must not open another dialog, and the
    // download must neither start nor report a failure.
    run.ftp.checkOnLineFirmware();
    run.ftp.checkOnLineFirmware();
    run.ftp.downloadFir();
    QTRY_VERIFY_WITH_TIMEOUT(run.infos.count() > 0, answerTimeoutMs);
    // The wait above ends with the first answer; these 300 ms give a second one time to arrive
    // before the counting.
    QTest::qWait(300);
    QCOMPARE(run.dialogs.count(), 1);
    QCOMPARE(run.infos.count(), 1);
    QCOMPARE(run.downloadFailures.count(), 0);
}

void tst_FirmwareServer::logsTheAddressWithoutThePassword()
{
    m_server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    WatchedFtp run;
    MessageCapture messages;
    QVERIFY(run.check());
    const QStringList debug = messages.lines();
    // The logged address keeps the account name, the port and the path, but no password between
    // name and host.
    const QString expected = QStringLiteral("url: ftp://quintrel-test@127.0.0.1:%1"
                                            "/firmware/kalvor/kv31/describe.json")
                                 .arg(m_server.port());
    QVERIFY2(debug.contains(expected), qPrintable(debug.join('\n')));
    QVERIFY(messages.lines(QtInfoMsg).contains("download describe"));
    const QString everything = debug.join('\n') + messages.lines(QtInfoMsg).join('\n') +
                               messages.lines(QtWarningMsg).join('\n');
    // The password has a space in it, which a URL writes as %20, so both spellings are searched
    // for in all three message levels.
    QVERIFY(!everything.contains("pass word"));
    QVERIFY(!everything.contains("pass%20word"));
}

void tst_FirmwareServer::offersAFileNamedNull()
{
    // "null" is a legal file name. Only the empty name means that nothing is offered, so this one
    // has to pass through check and download like any other.
    const QByteArray firmware = firmwareBytes(3000);
    m_server.publishFile("null", firmware);
    m_server.publishDescription(FirmwareServer::description("null", "1.0.4", "notes"));
    WatchedFtp run;
    QVERIFY(run.check());
    QCOMPARE(run.infos.at(0), (QVariantList{"null", "1.0.4", "notes"}));
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 1);
}

void tst_FirmwareServer::checkWithoutAControllerAsksNothing()
{
    m_server.publishDescription(FirmwareServer::description("c.bin", "9.0.0", "notes"));
    m_server.publishFile("c.bin", firmwareBytes(3000));
    WatchedFtp run("");
    MessageCapture messages;
    // Called directly, because the refusal comes within the call: the counts below are read before
    // any event loop runs. The dialog is still asked for, so that it can show the reason.
    run.ftp.checkOnLineFirmware();
    QCOMPARE(run.dialogs.count(), 1);
    QCOMPARE(run.checkFailures.count(), 1);
    QCOMPARE(run.checkFailures.at(0).at(0).toString(), QString("No controller is connected"));
    QVERIFY(!run.ftp.isBusy());
    QTest::qWait(300);
    QVERIFY(run.infos.isEmpty());
    // logsTheAddressWithoutThePassword() shows that a check logs its address after "url:". No such
    // line means that no request was made.
    QVERIFY(!messages.lines().join('\n').contains("url:"));
    run.ftp.downloadFir();
    QCOMPARE(run.completions.count(), 0);
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::refusesADownloadShorterThanAnnounced_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    // -1 stands for a description that names no length.
    QTest::addColumn<qint64>("describedSize");

    // The server's SIZE says 65 536, it sends half and then "226 complete".
    QTest::newRow("half of what the server announced")
        << QStringList{"--send", "32768"} << qint64(-1);
    // One byte too many: 65536 bytes arrive where 65535 were announced. The length has to be
    // equal, not just reached.
    QTest::newRow("more than the server announced")
        << QStringList{"--announce", "65535"} << qint64(-1);
    // The server announces nothing; the description names the length.
    QTest::newRow("half of what the description names")
        << QStringList{"--no-size", "--send", "32768"} << qint64(65536);
    // Server and file agree on 65536 bytes here, but the description says 65537. A matching SIZE
    // does not outweigh the description.
    QTest::newRow("the description names another length") << QStringList{} << qint64(65537);
}

void tst_FirmwareServer::refusesADownloadShorterThanAnnounced()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(qint64, describedSize);
    FaultyFtpServer server;
    QVERIFY(server.start(serverOptions));
    server.configureSettings();
    server.publishFile("c.bin", firmwareBytes(65536));
    server.publishDescription(
        FirmwareServer::description("c.bin", "1.0.4", "", QByteArray(), describedSize));
    WatchedFtp run;
    MessageCapture messages;
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 0);
    QCOMPARE(run.downloadFailures.at(0).at(0).toString(),
             QString("The downloaded firmware is damaged"));
    // A wrong hash ends in the same failure text, so the warning is what proves that the length
    // was the reason.
    QVERIFY2(messages.lines(QtWarningMsg).join('\n').contains("bytes instead of the"),
             qPrintable(messages.lines(QtWarningMsg).join('\n')));
    QVERIFY(localFiles().isEmpty());
    QVERIFY(!run.ftp.isBusy());
}

void tst_FirmwareServer::downloadWithNothingToCheckItByNeedsTheSetting_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("kept");
    QTest::newRow("refused by default") << false << false;
    QTest::newRow("kept when the setting allows it") << true << true;
}

void tst_FirmwareServer::downloadWithNothingToCheckItByNeedsTheSetting()
{
    QFETCH(bool, allowed);
    QFETCH(bool, kept);
    FaultyFtpServer server;
    // With --no-size, and a description that has neither hash nor length, nothing is left to check
    // the download by.
    QVERIFY(server.start({"--no-size"}));
    server.configureSettings();
    const QByteArray firmware = firmwareBytes(5000);
    server.publishFile("c.bin", firmware);
    server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    MyFtp::Limits limits;
    limits.allowUnverifiedDownload = allowed;
    WatchedFtp run("1.0.3", limits);
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), kept ? 1 : 0);
    if (kept) {
        QCOMPARE(localFiles(), QStringList{"c.bin"});
        return;
    }
    QCOMPARE(run.downloadFailures.at(0).at(0).toString(),
             QString("The firmware server gave no length or hash to check the download by"));
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::requestsThatTakeTooLongEndWithTheirReason_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("reason");

    // Accepts the connection, never answers: the stall limit ends it.
    QTest::newRow("silent server")
        << QStringList{"--silent"} << false << "The firmware server does not answer";
    // One byte a second keeps the stall timer from ever running out.
    QTest::newRow("check at one byte a second")
        << QStringList{"--describe-rate", "1"} << false << "The firmware server is too slow";
    QTest::newRow("download at one byte a second")
        << QStringList{"--rate", "1"} << true << "The firmware server is too slow";
}

void tst_FirmwareServer::requestsThatTakeTooLongEndWithTheirReason()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(bool, download);
    QFETCH(QString, reason);
    FaultyFtpServer server;
    QVERIFY(server.start(serverOptions));
    server.configureSettings();
    server.publishFile("c.bin", firmwareBytes(2048));
    server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    MyFtp::Limits limits;
    // Shorter than checkMs, so a silent server is ended by the stall limit and gets its own text.
    // At one byte a second the gaps stay below 2 s, and the check's 3 s run out instead.
    limits.stallMs = 2000;
    limits.checkMs = 3000;
    // 1 s, and 1 s for each of the file's 2 KiB.
    limits.downloadMs = 1000;
    WatchedFtp run("1.0.3", limits);
    QVERIFY(run.check());
    if (!download) {
        QVERIFY(run.checkRefused());
        QCOMPARE(run.checkFailures.at(0).at(0).toString(), reason);
        QVERIFY(!run.ftp.isBusy());
        return;
    }
    // In this row only the file is slow, so the offer arrives in time. Its 2048 bytes would take
    // over half an hour, against a limit of 1 s + 2 s.
    QCOMPARE(run.infos.count(), 1);
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 0);
    QCOMPARE(run.downloadFailures.at(0).at(0).toString(), reason);
    QVERIFY(localFiles().isEmpty());
    QVERIFY(!run.ftp.isBusy());
}

// 8 KiB at 2 KiB a second take 4 s: more than the least limit of 1 s, less than the 1 s and
// the second per KiB that this size gives.
void tst_FirmwareServer::downloadLimitGrowsWithTheAnnouncedSize()
{
    FaultyFtpServer server;
    QVERIFY(server.start({"--rate", "2048"}));
    server.configureSettings();
    const QByteArray firmware = firmwareBytes(8 * 1024);
    server.publishFile("c.bin", firmware);
    server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    MyFtp::Limits limits;
    limits.downloadMs = 1000;
    WatchedFtp run("1.0.3", limits);
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.downloadFailures.count(), 0);
    QCOMPARE(run.completions.count(), 1);
    QFile file(run.completions.at(0).at(0).toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), firmware);
}

void tst_FirmwareServer::droppedConnectionIsNamed()
{
    FaultyFtpServer server;
    // The connection ends after 1000 of the 5000 bytes. That is reported as a dropped connection
    // and not as damaged firmware, although the file is too short as well.
    QVERIFY(server.start({"--drop-after", "1000"}));
    server.configureSettings();
    server.publishFile("c.bin", firmwareBytes(5000));
    server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    MyFtp::Limits limits;
    limits.stallMs = 2000;
    WatchedFtp run("1.0.3", limits);
    QVERIFY(run.check());
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 0);
    QCOMPARE(run.downloadFailures.at(0).at(0).toString(),
             QString("The connection to the firmware server was dropped"));
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::cancelEndsTheRequestQuietly()
{
    FaultyFtpServer slow;
    QVERIFY(slow.start({"--describe-rate", "1", "--rate", "1"}));
    slow.configureSettings();
    slow.publishFile("c.bin", firmwareBytes(2048));
    slow.publishDescription(FirmwareServer::description("c.bin", "1.0.4", "", {}, 2048));
    MyFtp::Limits limits;
    limits.checkMs = 3000;
    WatchedFtp run("1.0.3", limits);
    run.ftp.checkOnLineFirmware();
    // Long enough for the request to be under way, yet well before the 3 s at which the check
    // would end by itself.
    QTest::qWait(500);
    QVERIFY(run.ftp.isBusy());
    run.ftp.cancel();
    QVERIFY(!run.ftp.isBusy());
    // Not even the check's deadline speaks for it afterwards.
    QTest::qWait(limits.checkMs + 500);
    // A cancelled check is silent: neither an offer nor a failure.
    QCOMPARE(run.checkOutcomes(), 0);

    // The next check runs at once, and so does a cancelled download's successor.
    m_server.configureSettings();
    m_server.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    m_server.publishFile("c.bin", firmwareBytes(2048));
    QVERIFY(run.check());
    QCOMPARE(run.infos.count(), 1);
    // The offer came from m_server, the download goes to the slow one. At one byte a second it is
    // still running after 1.5 s.
    slow.configureSettings();
    run.ftp.downloadFir();
    QTest::qWait(1500);
    QVERIFY(run.ftp.isBusy());
    run.ftp.cancel();
    QVERIFY(!run.ftp.isBusy());
    // Read right after cancel() without an event loop between, so a partly received file has to be
    // gone when the call returns.
    QVERIFY(localFiles().isEmpty());
    m_server.configureSettings();
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 1);
    // Counts both downloads: the cancelled one must not have reported a failure, neither at once
    // nor later.
    QCOMPARE(run.downloadFailures.count(), 0);
}

// A core application is enough here: the tests need an event loop for network and timers, but no
// window.
QTEST_GUILESS_MAIN(tst_FirmwareServer)
#include "tst_FirmwareServer.moc"
