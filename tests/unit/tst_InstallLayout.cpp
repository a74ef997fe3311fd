/*
 * Installs the finished build into a temporary prefix once, in initTestCase(), and then inspects
 * the resulting tree. The tests read the installed desktop entry, metainfo, udev rule and MIME
 * file as text, pick out single values with regular expressions and follow them to the files they
 * name. Where a real tool can judge the result, as man and appstreamcli can, it is run on the
 * installed file; these tests are skipped when help2man or appstreamcli is missing.
 */
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The build tree is the parent of the folder that holds the built programs.
QString buildDir()
{
    return QDir(TestPaths::binDir()).absoluteFilePath(QStringLiteral(".."));
}

// A file that cannot be opened reads as empty text, so that a missing file shows up in the callers
// as a failed match.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Returns the first capture group of the first match, or an empty string if there is none.
// Multiline mode lets ^ match at the start of each line, which the key=value patterns rely on.
QString firstMatch(const QString& text, const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).captured(1);
}

} // namespace

/// `cmake --install` into an empty prefix, as the Debian package does under /usr: every file
/// lands where a desktop, its software centre and udev look for it, and the files name each
/// other correctly.
class tst_InstallLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void programsAreInstalled_data();
    void programsAreInstalled();
    void desktopEntryStartsAnInstalledProgram();
    void desktopEntryIconIsInTheHicolorTheme();
    void metainfoDescribesTheDesktopEntry();
    void udevRuleIsWhereUdevReadsIt();
    void presetTypeIsWhereSharedMimeInfoReadsIt();
    void manualPagesAreFoundByMan_data();
    void manualPagesAreFoundByMan();
    void metainfoPassesAppstreamValidation();

private:
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    QString desktopEntry() const;

    // Filled once by initTestCase() and just read by the tests; the folder is deleted together
    // with the test object.
    QTemporaryDir m_prefix;
};

void tst_InstallLayout::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    // Puts error output into the same stream, so that the failure message below shows it too.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {"--install", buildDir(), "--prefix", m_prefix.path()});
    // Also false when cmake cannot be started at all.
    QVERIFY(install.waitForFinished(120000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
}

void tst_InstallLayout::programsAreInstalled_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("editor") << "quintrel-editor";
    QTest::newRow("cli") << "quintrel-cli";
    QTest::newRow("simulator") << "quintrel-sim";
}

void tst_InstallLayout::programsAreInstalled()
{
    QFETCH(QString, program);
    const QFileInfo info(installed("bin/" + program));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // A program copied without its execute bit would still pass the check above.
    QVERIFY(info.isExecutable());
}

QString tst_InstallLayout::desktopEntry() const
{
    return installed(QStringLiteral("share/applications/quintrel-editor.desktop"));
}

void tst_InstallLayout::desktopEntryStartsAnInstalledProgram()
{
    const QString text = readText(desktopEntry());
    QVERIFY2(!text.isEmpty(), qPrintable(desktopEntry()));
    QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]")));
    // Takes the command up to the first blank: a line such as "Exec=quintrel-editor %f" yields
    // "quintrel-editor", without the placeholder.
    const QString exec = firstMatch(text, QStringLiteral("^Exec=(\\S+)"));
    QVERIFY(!exec.isEmpty());
    // The menu finds the program on PATH, which holds the prefix's bin folder.
    QVERIFY2(!exec.contains(QLatin1Char('/')), qPrintable(exec));
    QVERIFY2(QFileInfo(installed("bin/" + exec)).isExecutable(), qPrintable(exec));
}

// A PNG counts only in the folder of its own size, or a theme lookup scales it wrongly.
void tst_InstallLayout::desktopEntryIconIsInTheHicolorTheme()
{
    const QString icon = firstMatch(readText(desktopEntry()), QStringLiteral("^Icon=(\\S+)"));
    QVERIFY(!icon.isEmpty());
    // With a slash it would be taken as a file path, and the lookup by size in the icon theme
    // would not happen.
    QVERIFY2(!icon.contains(QLatin1Char('/')), "a theme icon name, not a path");
    QVERIFY(QFileInfo::exists(installed("share/icons/hicolor/scalable/apps/" + icon + ".svg")));
    const QDir hicolor(installed(QStringLiteral("share/icons/hicolor")));
    int pngs = 0;
    // Matches folders such as 48x48; "scalable" has no x in its name and is left out.
    for (const QString& sizeDir : hicolor.entryList({"*x*"}, QDir::Dirs)) {
        const QString png = hicolor.filePath(sizeDir + "/apps/" + icon + ".png");
        // The icon need not exist in each size; the counter makes sure that at least one is there.
        if (!QFileInfo::exists(png))
            continue;
        ++pngs;
        // An unreadable image gives an invalid size, which prints as -1x-1 and so fails the
        // comparison with the folder name.
        const QSize size = QImageReader(png).size();
        QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), sizeDir);
    }
    QVERIFY2(pngs > 0, "no PNG for menus that cannot draw SVG");
}

void tst_InstallLayout::metainfoDescribesTheDesktopEntry()
{
    const QDir metainfo(installed(QStringLiteral("share/metainfo")));
    const QStringList files = metainfo.entryList({"*.metainfo.xml"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString text = readText(metainfo.filePath(files.constFirst()));
    // AppStream finds a component by the file's name, which must be its id.
    QCOMPARE(firstMatch(text, QStringLiteral("<id>([^<]+)</id>")) + ".metainfo.xml",
             files.constFirst());
    const QString launchable =
        firstMatch(text, QStringLiteral("<launchable type=\"desktop-id\">([^<]+)<"));
    // Comparing full paths ties the id in the metainfo to the very desktop file that the other
    // tests read.
    QCOMPARE(installed("share/applications/" + launchable), desktopEntry());
    // The program announced here must be installed as well, like the one in the desktop entry.
    const QString binary = firstMatch(text, QStringLiteral("<binary>([^<]+)</binary>"));
    QVERIFY2(QFileInfo(installed("bin/" + binary)).isExecutable(), qPrintable(binary));
}

// udev reads lib/udev/rules.d under /usr; the uaccess tag works only in a file that sorts
// before 73-seat-late.rules, where logind turns it into the seat user's access.
void tst_InstallLayout::udevRuleIsWhereUdevReadsIt()
{
    const QDir rules(installed(QStringLiteral("lib/udev/rules.d")));
    const QStringList files = rules.entryList({"*.rules"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // Compares character by character, so a name starting with "70-" passes and one starting with
    // "99-" does not.
    QVERIFY2(files.constFirst() < QLatin1String("73-seat-late.rules"),
             qPrintable(files.constFirst()));
    const QString text = readText(rules.filePath(files.constFirst()));
    QVERIFY(text.contains(QLatin1String("SUBSYSTEM==\"hidraw\"")));
    QVERIFY(text.contains(QLatin1String("TAG+=\"uaccess\"")));
}

void tst_InstallLayout::presetTypeIsWhereSharedMimeInfoReadsIt()
{
    const QString text = readText(installed("share/mime/packages/quintrel-editor.xml"));
    const QString type = firstMatch(text, QStringLiteral("<mime-type type=\"([^\"]+)\""));
    QCOMPARE(type, QString("application/x-quintrel-preset"));
    // The first type in the desktop entry's list has to be the one declared in the MIME file, or
    // opening a preset would not lead to the editor.
    QCOMPARE(firstMatch(readText(desktopEntry()), QStringLiteral("^MimeType=([^;]+);")), type);
}

void tst_InstallLayout::manualPagesAreFoundByMan_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("usage"); // a line of its --help, as the page shows it
    QTest::newRow("editor") << "quintrel-editor"
                            << "--settings";
    QTest::newRow("cli") << "quintrel-cli"
                         << "firmware-update";
    QTest::newRow("simulator") << "quintrel-sim"
                               << "--hid-socket";
}

// man finds each page under the prefix's share/man, and the page formats without a warning.
void tst_InstallLayout::manualPagesAreFoundByMan()
{
    QFETCH(QString, program);
    QFETCH(QString, usage);
    // The pages are generated from the programs' help during the build, so without the tool there
    // is nothing to check.
    if (QStandardPaths::findExecutable("help2man").isEmpty())
        QSKIP("help2man is not installed: the build writes no manual pages");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces man's usual search path, so that a page installed on the system cannot be found
    // instead.
    environment.insert("MANPATH", installed("share/man"));
    // Formats at 80 columns whatever the terminal running the test is like.
    environment.insert("MANWIDTH", "80");
    QProcess where;
    where.setProcessEnvironment(environment);
    where.start("man", {"-w", program});
    QVERIFY(where.waitForFinished(30000));
    const QString page = QString::fromUtf8(where.readAllStandardOutput()).trimmed();
    // man -w prints the path of the page it would show, which has to be the compressed file under
    // the prefix.
    QCOMPARE(page, installed("share/man/man1/" + program + ".1.gz"));

    QProcess man;
    man.setProcessEnvironment(environment);
    // With -l man formats the given file instead of searching for a name; --warnings sends
    // formatter warnings to standard error, which must stay empty below.
    man.start("man", {"-l", "--warnings", page});
    QVERIFY(man.waitForFinished(30000));
    QCOMPARE(man.exitCode(), 0);
    const QString text = QString::fromUtf8(man.readAllStandardOutput());
    QVERIFY2(text.contains(usage), qPrintable(text));
    QVERIFY2(man.readAllStandardError().isEmpty(), qPrintable(page));
}

void tst_InstallLayout::metainfoPassesAppstreamValidation()
{
    if (QStandardPaths::findExecutable("appstreamcli").isEmpty())
        QSKIP("appstreamcli is not installed");
    const QDir metainfo(installed(QStringLiteral("share/metainfo")));
    const QStringList files = metainfo.entryList({"*.metainfo.xml"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // The file name is also the component id, which must be in lower case.
    QCOMPARE(files.constFirst(), files.constFirst().toLower());
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    // --no-net keeps the result independent of a network connection; --pedantic adds the mildest
    // remarks, which are checked separately from the exit code.
    validate.start("appstreamcli",
                   {"validate", "--pedantic", "--no-net", metainfo.filePath(files.constFirst())});
    QVERIFY(validate.waitForFinished(60000));
    const QString report = QString::fromUtf8(validate.readAll());
    QVERIFY2(validate.exitCode() == 0, qPrintable(report));
    // Pedantic remarks do not fail the validation; none is wanted either.
    QVERIFY2(!report.contains(QRegularExpression("^[EWIP]: ", QRegularExpression::MultilineOption)),
             qPrintable(report));
}

QTEST_GUILESS_MAIN(tst_InstallLayout)
#include "tst_InstallLayout.moc"
