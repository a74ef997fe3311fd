/*
 * Checks the list of recent presets through add, remove and paths, against a settings file in a
 * temporary directory. Before each test init() makes a new directory and points AppSettings at a
 * settings path in it, so no test sees another's list. The presets are real files made by
 * preset(), because paths() is expected to leave out entries whose file is gone.
 */
#include "app/AppSettings.h"
#include "app/RecentPresets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

/// File's recent presets, as kept in the settings file.
class tst_RecentPresets : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void newestFirstAndEachOnce();
    void keepsAtMostTheSetCount_data();
    void keepsAtMostTheSetCount();
    void goneFilesAreNotOffered();
    void relativePathsAreKeptWhole();

private:
    QString preset(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_RecentPresets::init()
{
    // Assigning the new directory destroys the one of the previous test, with its presets and
    // settings.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppSettings::setFilePath(m_dir->filePath("settings.ini"));
}

QString tst_RecentPresets::preset(const QString& name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // Opening for writing is enough to create an empty file, and the QFile closes it on return.
    file.open(QIODevice::WriteOnly);
    return path;
}

void tst_RecentPresets::newestFirstAndEachOnce()
{
    const QString a = preset("a.stm");
    const QString b = preset("b.stm");
    QCOMPARE(RecentPresets::paths(), QStringList());
    RecentPresets::add(a);
    RecentPresets::add(b);
    // Adding a known path again moves it to the front: b, a becomes a, b with no second entry.
    RecentPresets::add(a);
    QCOMPARE(RecentPresets::paths(), QStringList({a, b}));
    // Kept in the settings file: a later start offers them as well.
    QCOMPARE(QSettings(m_dir->filePath("settings.ini"), QSettings::IniFormat)
                 .value("File/RecentPresets")
                 .toStringList(),
             QStringList({a, b}));
}

void tst_RecentPresets::keepsAtMostTheSetCount_data()
{
    QTest::addColumn<QVariant>("setting"); // File/RecentPresetCount; invalid: not set
    QTest::addColumn<int>("kept");
    QTest::newRow("default") << QVariant() << 8;
    QTest::newRow("three") << QVariant(3) << 3;
    QTest::newRow("none") << QVariant(0) << 0;
    QTest::newRow("not a number") << QVariant("many") << 8;
}

void tst_RecentPresets::keepsAtMostTheSetCount()
{
    QFETCH(QVariant, setting);
    QFETCH(int, kept);
    if (setting.isValid())
        AppSettings().setValue("File/RecentPresetCount", setting);
    QStringList added;
    for (int i = 0; i < 12; ++i) {
        // Twelve files exceed the largest count of 8. Prepending keeps the newest first, so with a
        // count of 3 the expected list is p11, p10, p9.
        added.prepend(preset(QString("p%1.stm").arg(i)));
        RecentPresets::add(added.first());
    }
    QCOMPARE(RecentPresets::paths(), added.mid(0, kept));
}

void tst_RecentPresets::goneFilesAreNotOffered()
{
    const QString a = preset("a.stm");
    const QString b = preset("b.stm");
    RecentPresets::add(a);
    RecentPresets::add(b);
    QVERIFY(QFile::remove(b));
    QCOMPARE(RecentPresets::paths(), QStringList({a}));
    RecentPresets::remove(a);
    QCOMPARE(RecentPresets::paths(), QStringList());
}

void tst_RecentPresets::relativePathsAreKeptWhole()
{
    const QString a = preset("a.stm");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    RecentPresets::add("a.stm");
    // The working directory belongs to the whole process, so it is restored before the comparison,
    // which leaves the test if it fails. The path must have been made absolute by add() already.
    QDir::setCurrent(previous);
    QCOMPARE(RecentPresets::paths(), QStringList({a}));
}

QTEST_GUILESS_MAIN(tst_RecentPresets)
#include "tst_RecentPresets.moc"
