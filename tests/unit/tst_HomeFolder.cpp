/*
 * Runs HomeFolder::ensure() with HOME set, unset, empty, and with unusable fallback folders, then
 * checks both the HOME it leaves in the environment and the line it returns. The environment
 * belongs to the whole process, so init() saves HOME before each test and cleanup() puts it back.
 * The tests pass in the password database's answer as an argument, which makes them independent of
 * the real account.
 */
#include "app/HomeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

/// Where the programs put their per-user folders when HOME is missing.
class tst_HomeFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void homeThatIsSetStays();
    void passwordDatabaseGivesTheHome_data();
    void passwordDatabaseGivesTheHome();
    void privateTemporaryFolderWhenTheDatabaseNamesNone_data();
    void privateTemporaryFolderWhenTheDatabaseNamesNone();

private:
    // HOME as it was before the running test, for cleanup() to restore.
    QByteArray m_home;
    QTemporaryDir m_dir;
    // Folder that ensure() created during the running test; empty when there is none to delete.
    QString m_madeHome;
};

void tst_HomeFolder::init()
{
    m_home = qgetenv("HOME");
    QVERIFY(m_dir.isValid());
    m_madeHome.clear();
}

void tst_HomeFolder::cleanup()
{
    qputenv("HOME", m_home);
    // An empty path would make QDir stand for the current directory, and removeRecursively() would
    // then delete that.
    if (!m_madeHome.isEmpty())
        QDir(m_madeHome).removeRecursively();
}

void tst_HomeFolder::homeThatIsSetStays()
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // An empty return means there is nothing to report; the other folder offered must be ignored.
    QCOMPARE(HomeFolder::ensure("tst", "/elsewhere"), QString());
    QCOMPARE(qgetenv("HOME"), QFile::encodeName(m_dir.path()));
}

void tst_HomeFolder::passwordDatabaseGivesTheHome_data()
{
    QTest::addColumn<bool>("unset"); // else set to an empty value
    QTest::newRow("unset") << true;
    QTest::newRow("empty") << false;
}

void tst_HomeFolder::passwordDatabaseGivesTheHome()
{
    QFETCH(bool, unset);
    if (unset)
        qunsetenv("HOME");
    else
        qputenv("HOME", "");
    const QByteArray home = QFile::encodeName(m_dir.path());

    const QString line = HomeFolder::ensure("tst", home);

    QCOMPARE(qgetenv("HOME"), home);
    QCOMPARE(line, "tst: HOME is not set; using " + m_dir.path() +
                       ", the home folder the password database gives");
    // What Qt's per-user folders are made of from now on.
    QCOMPARE(QDir::homePath(), m_dir.path());
    // The slash keeps a sibling folder whose name merely starts the same from passing.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                .startsWith(m_dir.path() + "/"));
}

void tst_HomeFolder::privateTemporaryFolderWhenTheDatabaseNamesNone_data()
{
    QTest::addColumn<QByteArray>("databaseHome");
    // Each of these values is unusable as a home: empty, missing, or not a folder.
    QTest::newRow("no entry") << QByteArray();
    QTest::newRow("a folder that is not there") << QByteArray("/nonexistent");
    QTest::newRow("a file") << QByteArray("/etc/passwd");
}

void tst_HomeFolder::privateTemporaryFolderWhenTheDatabaseNamesNone()
{
    QFETCH(QByteArray, databaseHome);
    qunsetenv("HOME");

    const QString line = HomeFolder::ensure("tst", databaseHome);

    // Recorded ahead of the checks, so that cleanup() removes the folder even when one of them
    // fails.
    m_madeHome = QFile::decodeName(qgetenv("HOME"));
    QVERIFY(!m_madeHome.isEmpty());
    QVERIFY2(m_madeHome.startsWith(QDir::tempPath() + "/quintrel-home-"), qPrintable(m_madeHome));
    const QFileInfo info(m_madeHome);
    QVERIFY(info.isDir());
    QCOMPARE(info.ownerId(), uint(getuid()));
    // Masks out the owner's bits; what is left must be empty, so neither the group nor others have
    // access.
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(line, "tst: HOME is not set and the password database names no home folder; using "
                   "the private temporary folder " +
                       m_madeHome + " for this run");
}

QTEST_GUILESS_MAIN(tst_HomeFolder)
#include "tst_HomeFolder.moc"
