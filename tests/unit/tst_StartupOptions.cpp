#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <QtTest>

class tst_StartupOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void versionAndHelpExitWithoutWindow_data();
    void versionAndHelpExitWithoutWindow();
    void versionHasFourNumbers();
    void rgbtoStr_data();
    void rgbtoStr();
};

void tst_StartupOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("valid");

    QTest::newRow("none") << QStringList{"e"} << false << false << false << "" << true;
    QTest::newRow("version") << QStringList{"e", "--version"} << true << false << false << ""
                             << true;
    QTest::newRow("help") << QStringList{"e", "-h"} << false << true << false << "" << true;
    QTest::newRow("demo+settings") << QStringList{"e", "--demo", "--settings", "/tmp/s.ini"}
                                   << false << false << true << "/tmp/s.ini" << true;
    QTest::newRow("unknown") << QStringList{"e", "--frobnicate"} << false << false << false << ""
                             << false;
    QTest::newRow("settings without file") << QStringList{"e", "--settings"} << false << false
                                           << false << "" << false;
}

void tst_StartupOptions::parse()
{
    QFETCH(QStringList, arguments);
    const StartupOptions options = StartupOptions::parse(arguments);
    QTEST(options.showVersion, "version");
    QTEST(options.showHelp, "help");
    QTEST(options.demo, "demo");
    QTEST(options.settingsFile, "settings");
    QTEST(options.error.isEmpty(), "valid");
}

void tst_StartupOptions::versionAndHelpExitWithoutWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << "--version" << StartupOptions::versionText() + "\n";
    QTest::newRow("help") << "--help" << StartupOptions::helpText();
}

void tst_StartupOptions::versionAndHelpExitWithoutWindow()
{
    QFETCH(QString, option);
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display platform the editor could not open a window even if it tried;
    // an invalid platform name makes any attempt fail loudly.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    editor.setProcessEnvironment(env);
    editor.start(TestPaths::editor(), {option});
    QVERIFY(editor.waitForFinished(10000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
    QTEST(QString::fromUtf8(editor.readAllStandardOutput()), "expected");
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
    QTest::newRow("red too large") << 256 << 0 << 0 << "#000000";
    QTest::newRow("blue negative") << 10 << 20 << -1 << "#000000";
}

void tst_StartupOptions::rgbtoStr()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QTEST(MainWindow::colorText(r, g, b), "text");
}

QTEST_GUILESS_MAIN(tst_StartupOptions)
#include "tst_StartupOptions.moc"
