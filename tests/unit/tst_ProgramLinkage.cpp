#include "support/TestPaths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The shared libraries a program names as needed (readelf's NEEDED entries).
QStringList neededLibraries(const QString& program)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), program});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    static const QRegularExpression needed(
        QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    QStringList libraries;
    auto matches = needed.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput()));
    while (matches.hasNext())
        libraries << matches.next().captured(1);
    return libraries;
}

QStringList guiLibraries(const QStringList& libraries)
{
    static const QRegularExpression gui(QStringLiteral("^libQt5(Gui|Widgets|Quick|Qml)"));
    return libraries.filter(gui);
}

} // namespace

/// The programs without a window link the core library alone: neither quintrel-cli nor
/// quintrel-sim needs Qt Gui, Widgets, Qml or Quick, so they start without a display and
/// quickly. The editor is the counter-check that the look finds such libraries at all.
class tst_ProgramLinkage : public QObject
{
    Q_OBJECT
private slots:
    void neededGuiLibraries_data();
    void neededGuiLibraries();
};

void tst_ProgramLinkage::neededGuiLibraries_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("needsGui");
    QTest::newRow("quintrel-cli") << TestPaths::cli() << false;
    QTest::newRow("quintrel-sim") << TestPaths::simulator() << false;
    QTest::newRow("quintrel-editor") << TestPaths::editor() << true;
}

void tst_ProgramLinkage::neededGuiLibraries()
{
    QFETCH(QString, program);
    QFETCH(bool, needsGui);
    const QStringList libraries = neededLibraries(program);
    QVERIFY2(libraries.filter(QRegularExpression(QStringLiteral("^libQt5Core"))).size() == 1,
             qPrintable(libraries.join(' ')));
    if (needsGui)
        QVERIFY(!guiLibraries(libraries).isEmpty());
    else
        QCOMPARE(guiLibraries(libraries), QStringList());
}

QTEST_GUILESS_MAIN(tst_ProgramLinkage)
#include "tst_ProgramLinkage.moc"
