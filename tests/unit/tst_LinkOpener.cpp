/*
 * Checks that LinkOpener turns a link name into the address from the settings, or into its
 * built-in default, and hands it to the desktop. A handler for https, registered with
 * QDesktopServices, records the addresses so that no real browser starts.
 */
#include "app/AppSettings.h"
#include "app/LinkOpener.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for the system's browser.
class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name as a string, so it has to remain a slot with a
    // single QUrl parameter.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class tst_LinkOpener : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensTheSettingsAddress_data();
    void opensTheSettingsAddress();
    void nameWithoutAddressOpensNothing();

private:
    QTemporaryDir m_dir;
    Browser m_browser;
};

void tst_LinkOpener::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Must come before the value is written, or it would land in another settings file.
    AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
    AppSettings().setValue(QStringLiteral("Links/UserGuide"),
                           QStringLiteral("https://guide.example.com/m70.pdf"));
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void tst_LinkOpener::cleanupTestCase()
{
    // The handler object is a member of this test, so it must be unregistered before it is
    // destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void tst_LinkOpener::opensTheSettingsAddress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("set in the file") << "UserGuide" << QUrl("https://guide.example.com/m70.pdf");
    QTest::newRow("compiled-in default")
        << "FeedbackEnglish" << QUrl("https://www.example.com/feedback");
}

void tst_LinkOpener::opensTheSettingsAddress()
{
    QFETCH(QString, name);
    QFETCH(QUrl, url);
    // The list is shared between rows and tests; a leftover entry would spoil the comparison.
    m_browser.opened.clear();
    QVERIFY(LinkOpener::open(name));
    QCOMPARE(m_browser.opened, QList<QUrl>{url});
}

void tst_LinkOpener::nameWithoutAddressOpensNothing()
{
    m_browser.opened.clear();
    QTest::ignoreMessage(QtWarningMsg, "No web address for link \"Nowhere\"");
    QVERIFY(!LinkOpener::open(QStringLiteral("Nowhere")));
    QVERIFY(m_browser.opened.isEmpty());
}

QTEST_MAIN(tst_LinkOpener)
#include "tst_LinkOpener.moc"
