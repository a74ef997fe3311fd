// MyFtp against a real FTP server (pyftpdlib on 127.0.0.1, one account): the check, the
// download into the local data folder, and every way either can fail.

#include "app/AppSettings.h"
#include "firmware/MyFtp.h"
#include "support/FirmwareServer.h"
#include "support/MessageCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int answerTimeoutMs = 15000;

QByteArray firmwareBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7 + i / 256) & 0xFF));
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString localDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// Every file of the local data folder, so a test can see that nothing was left behind.
QStringList localFiles()
{
    return QDir(localDataFolder()).entryList(QDir::Files | QDir::Hidden);
}

// A MyFtp for a controller that runs `version`, watched for every outcome of its checks and
// downloads.
struct WatchedFtp
{
    explicit WatchedFtp(const char* version = "1.0.3") { ftp.setCurrentVersion(version); }

    /// Starts a check and waits for its outcome: true when exactly one came, an offer
    /// (`infos`) or a failure (`checkFailures`).
    bool check()
    {
        const int before = checkOutcomes();
        ftp.checkOnLineFirmware();
        if (!QTest::qWaitFor([&] { return checkOutcomes() > before; }, answerTimeoutMs))
            return false;
        return checkOutcomes() == before + 1;
    }
    /// The last check ended in a failure and nothing has been offered.
    bool checkRefused() const { return infos.isEmpty() && checkFailures.count() == 1; }

    /// Starts the download and waits until it completes or fails.
    bool download()
    {
        const int before = downloadOutcomes();
        ftp.downloadFir();
        return QTest::qWaitFor([&] { return downloadOutcomes() > before; }, answerTimeoutMs);
    }

    int checkOutcomes() const { return infos.count() + checkFailures.count(); }
    int downloadOutcomes() const { return completions.count() + downloadFailures.count(); }

    MyFtp ftp{[] {
        return AppSettings().firmwareServer();
    }};
    QSignalSpy dialogs{&ftp, &MyFtp::showDialog};
    QSignalSpy infos{&ftp, &MyFtp::info};
    QSignalSpy checkFailures{&ftp, &MyFtp::checkFailed};
    QSignalSpy completions{&ftp, &MyFtp::downloadComplete};
    QSignalSpy downloadFailures{&ftp, &MyFtp::downloadFailed};
};

} // namespace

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

private:
    QTemporaryDir m_dir;
    FirmwareServer m_server;
};

void tst_FirmwareServer::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
    QVERIFY(m_server.start());
    m_server.configureSettings();
}

void tst_FirmwareServer::init()
{
    QDir(localDataFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(localDataFolder()));
    AppSettings().setValue(QStringLiteral("Firmware/Port"), int(m_server.port()));
    AppSettings().setValue(QStringLiteral("Firmware/Password"), FirmwareServer::password());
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
    QCOMPARE(run.infos.at(0), (QVariantList{"c.bin", "1.0.4", "Faster pads.\nFixed LEDs.\n"}));
    QVERIFY(!run.ftp.isBusy());
}

void tst_FirmwareServer::reportsAnUpToDateController()
{
    m_server.publishDescription(FirmwareServer::description("c.bin", "1.1.5", "old"));
    WatchedFtp run("1.2.0");
    QVERIFY(run.check());
    QCOMPARE(run.infos.count(), 1);
    QCOMPARE(run.infos.at(0).at(0).toString(), QString("null"));
    QVERIFY(run.infos.at(0).at(1).toString().isNull());
    QCOMPARE(run.infos.at(0).at(2).toString(), QString(""));

    // What is not offered is not downloaded either, and that is known at once.
    m_server.publishFile("c.bin", "old firmware");
    run.ftp.downloadFir();
    QCOMPARE(run.downloadFailures.count(), 1);
    QCOMPARE(run.completions.count(), 0);
    QVERIFY(localFiles().isEmpty());
}

void tst_FirmwareServer::checkAgainstAServerThatIsDownFails()
{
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
    AppSettings().setValue(QStringLiteral("Firmware/Password"), QStringLiteral("wrong"));
    WatchedFtp run;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
}

void tst_FirmwareServer::refusesAnOfferThatIsNotAPlainFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("traversal") << "../../../escaped.bin";
    QTest::newRow("sub folder") << "v2/c.bin";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
}

void tst_FirmwareServer::refusesAnOfferThatIsNotAPlainFileName()
{
    QFETCH(QString, name);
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
    m_server.publishDescription(R"(["c.bin", "1.0.4"])");
    WatchedFtp run;
    MessageCapture messages;
    QVERIFY(run.check());
    QVERIFY(run.checkRefused());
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
    const QByteArray firmware = firmwareBytes(70 * 1024 + 13);
    m_server.publishFile("c.bin", firmware);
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
    QCOMPARE(localFiles(), QStringList{"c.bin"});
}

void tst_FirmwareServer::refusesADownloadThatDoesNotMatchItsHash()
{
    const QByteArray firmware = firmwareBytes(5000);
    m_server.publishFile("c.bin", firmware);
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
    QVERIFY(run.download());
    QCOMPARE(run.completions.count(), 1);
    QCOMPARE(run.downloadFailures.count(), 1);
}

void tst_FirmwareServer::downloadAfterTheServerWentDownFails()
{
    FirmwareServer second;
    QVERIFY(second.start());
    second.configureSettings();
    second.publishFile("c.bin", firmwareBytes(4000));
    second.publishDescription(FirmwareServer::description("c.bin", "1.0.4", ""));
    WatchedFtp run;
    QVERIFY(run.check());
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
    run.ftp.checkOnLineFirmware();
    run.ftp.checkOnLineFirmware();
    run.ftp.downloadFir();
    QTRY_VERIFY_WITH_TIMEOUT(run.infos.count() > 0, answerTimeoutMs);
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
    const QString expected = QStringLiteral("url: ftp://quintrel-test@127.0.0.1:%1"
                                            "/firmware/kalvor/kv31/describe.json")
                                 .arg(m_server.port());
    QVERIFY2(debug.contains(expected), qPrintable(debug.join('\n')));
    QVERIFY(messages.lines(QtInfoMsg).contains("download describe"));
    const QString everything = debug.join('\n') + messages.lines(QtInfoMsg).join('\n') +
                               messages.lines(QtWarningMsg).join('\n');
    QVERIFY(!everything.contains("pass word"));
    QVERIFY(!everything.contains("pass%20word"));
}

QTEST_GUILESS_MAIN(tst_FirmwareServer)
#include "tst_FirmwareServer.moc"
