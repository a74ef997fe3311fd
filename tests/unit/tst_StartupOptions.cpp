/*
 * Tests the command line at two levels: StartupOptions::parse() called directly with argument
 * lists, and the built editor started as a child process whose exit code and output are compared.
 * A further test applies a chosen settings file and checks that the settings and the language both
 * land in it. That one changes paths held for the whole process, so it puts them back on leaving.
 * The version text and MainWindow's colour text are checked along the way.
 */
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "i18n/LanguageSetting.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_StartupOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void presetFilesBecomeAbsolute();
    void programPrintsAndExits_data();
    void programPrintsAndExits();
    void platformOptionReachesQt();
    void versionHasFourNumbers();
    void settingsFileKeepsTheLanguage();
    void rgbtoStr_data();
    void rgbtoStr();
};

void tst_StartupOptions::parse_data()
{
    // Every list starts with "e" in the program name's place, which parse() passes over. A row
    // with an error expects the other fields to stay at their defaults.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("error");

    QTest::newRow("none") << QStringList{"e"} << false << false << false << ""
                          << "";
    QTest::newRow("version") << QStringList{"e", "--version"} << true << false << false << ""
                             << "";
    QTest::newRow("help") << QStringList{"e", "-h"} << false << true << false << ""
                          << "";
    QTest::newRow("demo+settings") << QStringList{"e", "--demo", "--settings", "/tmp/s.ini"}
                                   << false << false << true << "/tmp/s.ini"
                                   << "";
    // One dash must work like two here; read as a cluster of short options, "-demo" would become
    // d, e, m and o.
    QTest::newRow("own options with one dash")
        << QStringList{"e", "-demo", "-settings", "/tmp/s.ini"} << false << false << true
        << "/tmp/s.ini"
        << "";
    // The message gives the name without its dashes, so this row and the next expect the same
    // text.
    QTest::newRow("unknown") << QStringList{"e", "--frobnicate"} << false << false << false << ""
                             << "Unknown option 'frobnicate'.";
    QTest::newRow("unknown with one dash named whole")
        << QStringList{"e", "-frobnicate"} << false << false << false << ""
        << "Unknown option 'frobnicate'.";
    // Here the option is quoted with its dashes, unlike in the unknown-option message.
    QTest::newRow("settings without file")
        << QStringList{"e", "--settings"} << false << false << false << ""
        << "Missing value after '--settings'.";

    // Qt's own options are QApplication's business: passed over with their values.
    QTest::newRow("platform") << QStringList{"e", "-platform", "offscreen", "--version"} << true
                              << false << false << ""
                              << "";
    QTest::newRow("platform with two dashes")
        << QStringList{"e", "--platform", "offscreen", "--demo"} << false << false << true << ""
        << "";
    QTest::newRow("style and display")
        << QStringList{"e", "-style", "Fusion", "-display", ":1", "--settings", "s.ini"} << false
        << false << false << "s.ini"
        << "";
    // Three value options in a row: if one failed to take its value, the words after it would be
    // read out of step and the closing "-demo" could be missed.
    QTest::newRow("window geometry, title, icon")
        << QStringList{"e",    "-qwindowgeometry", "800x600+10+10", "-qwindowtitle",
                       "Pads", "-qwindowicon",     "/tmp/i.png",    "-demo"}
        << false << false << true << ""
        << "";
    QTest::newRow("session restore")
        << QStringList{"e", "-session", "10d2c5e4f_1717", "-demo"} << false << false << true << ""
        << "";
    // The value sits behind "=", so the next word must not be taken as well; "-v" at the end shows
    // that it was still read.
    QTest::newRow("joined values")
        << QStringList{"e", "-style=fusion", "-stylesheet=a.qss", "-qmljsdebugger=port:3768", "-v"}
        << true << false << false << ""
        << "";
    // These take no value. If "-widgetcount" swallowed the next word, "-h" would be lost and help
    // would stay false.
    QTest::newRow("switches") << QStringList{"e", "-reverse", "-nograb", "-widgetcount", "-h"}
                              << false << true << false << ""
                              << "";
    QTest::newRow("platform plugin path and theme")
        << QStringList{"e",       "-platformpluginpath", "/opt/qpa", "-platformtheme", "gtk3",
                       "-plugin", "evdevtouch",          "-v"}
        << true << false << false << ""
        << "";
    // Qt takes the word after a value option as its value, whatever it looks like.
    QTest::newRow("value that looks like an option")
        << QStringList{"e", "-qwindowtitle", "--demo"} << false << false << false << ""
        << "";
    // "-style=fusion" is accepted above, but "-platform=offscreen" is refused, and the message
    // names only the part before "=".
    QTest::newRow("joined form only where Qt has one")
        << QStringList{"e", "-platform=offscreen"} << false << false << false << ""
        << "Unknown option 'platform'.";
}

void tst_StartupOptions::parse()
{
    // QTEST compares with the named column of the current row, so these names must match those in
    // parse_data().
    QFETCH(QStringList, arguments);
    const StartupOptions options = StartupOptions::parse(arguments);
    QTEST(options.showVersion, "version");
    QTEST(options.showHelp, "help");
    QTEST(options.demo, "demo");
    QTEST(options.settingsFile, "settings");
    QTEST(options.error, "error");
}

// A running editor has another working folder: the paths it is handed must stand alone.
void tst_StartupOptions::presetFilesBecomeAbsolute()
{
    // Options stand before and between the files: "offscreen" must go to "-platform" and not into
    // the list, and "--demo" must not end the collecting. The files keep their order, and an
    // absolute path stays as it is.
    const StartupOptions options = StartupOptions::parse(
        {"e", "-platform", "offscreen", "backup.stm", "--demo", "/tmp/other.json"});
    QVERIFY(options.error.isEmpty());
    QVERIFY(options.demo);
    QCOMPARE(options.presetFiles,
             QStringList({QDir::current().absoluteFilePath("backup.stm"), "/tmp/other.json"}));
    QVERIFY(StartupOptions::parse({"e", "--demo"}).presetFiles.isEmpty());
}

void tst_StartupOptions::programPrintsAndExits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The program ends the version with a newline that versionText() lacks, while the help text is
    // expected exactly as helpText() returns it.
    const QString version = StartupOptions::versionText() + "\n";
    const QString help = StartupOptions::helpText();
    QTest::newRow("version") << QStringList{"--version"} << 0 << version << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << help << "";
    QTest::newRow("version after Qt's platform")
        << QStringList{"-platform", "offscreen", "--version"} << 0 << version << "";
    QTest::newRow("session restore and style")
        << QStringList{"-session", "10d2c5e4f_1717", "-style", "Fusion", "-v"} << 0 << version
        << "";
    // A bad option exits with 2 and puts message and help on standard error, leaving standard
    // output empty for scripts that read it.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                    << "Unknown option 'frobnicate'.\n" + help;
}

void tst_StartupOptions::programPrintsAndExits()
{
    QFETCH(QStringList, arguments);
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display platform the editor could not open a window even if it tried;
    // an invalid platform name makes any attempt fail loudly.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    editor.setProcessEnvironment(env);
    editor.start(TestPaths::editor(), arguments);
    // Also false when the program could not be started, so a missing binary fails here and not in
    // the comparisons below.
    QVERIFY(editor.waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QTEST(editor.exitCode(), "exitCode");
    // Both streams are compared whole, so a single stray warning from the editor or Qt fails the
    // row.
    QTEST(QString::fromUtf8(editor.readAllStandardOutput()), "out");
    QTEST(QString::fromUtf8(editor.readAllStandardError()), "err");
}

void tst_StartupOptions::platformOptionReachesQt()
{
    // The environment names a platform that works; the option names one that does not.
    // Only a QApplication that got the option can fail on it.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QT_LOGGING_RULES"); // Qt names the missing plugin in its qt.qpa category
    // Home, runtime, configuration and data folders all point into the temporary directory, so a
    // run that does get as far as starting leaves the user's own files alone.
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start(TestPaths::editor(),
                 {"-platform", "no-such-platform", "--settings", home.filePath("settings.ini")});
    // Ending by itself is the expected outcome; an editor still running after 20 seconds has
    // ignored the option and opened on "offscreen".
    if (!editor.waitForFinished(20000)) {
        editor.terminate(); // ends the event loop; a kill could leave JACK's lock held
        editor.waitForFinished(10000);
        QFAIL("the editor ran on the environment's platform");
    }
    const QString err = QString::fromUtf8(editor.readAllStandardError());
    // The quoted name ties the failure to the option; an editor that died for another reason would
    // not print it.
    QVERIFY2(err.contains("\"no-such-platform\""), qPrintable(err));
    // Qt aborts when it finds no platform plugin, which counts as a crash and not as an exit code,
    // so either form is accepted.
    QVERIFY(editor.exitStatus() != QProcess::NormalExit || editor.exitCode() != 0);
}

// With --settings the one file holds everything, the language among the rest, and stays
// readable by its owner only (it may hold the firmware server's password).
void tst_StartupOptions::settingsFileKeepsTheLanguage()
{
    // Moves Qt's standard locations to test folders, so a write that missed the chosen file would
    // not reach the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("chosen.ini");
    // The paths are static, and a failing QVERIFY returns early; the guard resets them on every
    // way out. Declared after `dir`, it runs before the directory is deleted.
    const auto restore = qScopeGuard([] {
        AppSettings::setFilePath(QString());
        LanguageSetting::setFilePath(QString());
    });
    const StartupOptions options = StartupOptions::parse({"e", "--settings", file});
    QVERIFY(options.error.isEmpty());
    options.applySettingsFile();
    AppSettings().setValue("Firmware/Password", "secret");

    // Written after the password, so finding both values below shows that neither write dropped
    // the other.
    LanguageSetting::write("en");

    QCOMPARE(LanguageSetting::filePath(), file);
    // Reads the file through a separate plain QSettings, so the check does not lean on the classes
    // under test.
    QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.value("Setting/Language").toString(), QString("en"));
    QCOMPARE(written.value("Firmware/Password").toString(), QString("secret"));
    // On Unix, Qt reports the current user's rights beside the owner's; the mask removes those.
    // Mode 0600 then leaves just the two owner bits, while 0644 would still show group and other
    // reading and fail.
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // Checked again after a second write, because saving can replace the file and with it the
    // permissions.
    LanguageSetting::write("zh");
    QCOMPARE(LanguageSetting::read(), QString("zh"));
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // A language file or leftover temporary file beside the chosen one would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"chosen.ini"});
}

void tst_StartupOptions::versionHasFourNumbers()
{
    const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    QVERIFY2(fourNumbers.match(StartupOptions::versionText()).hasMatch(),
             qPrintable(StartupOptions::versionText()));
}

void tst_StartupOptions::rgbtoStr_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("text");
    QTest::newRow("mixed") << 255 << 0 << 16 << "#ff0010";
    QTest::newRow("black") << 0 << 0 << 0 << "#000000";
    // A value out of range makes the whole colour black and is not clamped: 256 does not become
    // "#ff0000", and 10, 20, -1 does not keep its first two parts as "#0a1400".
    QTest::newRow("red too large") << 256 << 0 << 0 << "#000000";
    QTest::newRow("blue negative") << 10 << 20 << -1 << "#000000";
}

void tst_StartupOptions::rgbtoStr()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    // Called without a MainWindow object, which is why this works in a program that has no
    // QApplication.
    QTEST(MainWindow::colorText(r, g, b), "text");
}

QTEST_GUILESS_MAIN(tst_StartupOptions)
#include "tst_StartupOptions.moc"
