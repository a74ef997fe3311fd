#include "app/AppSettings.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

/// The udev rule that lets the logged-in user open the controller in update mode.
class tst_UdevRule : public QObject
{
    Q_OBJECT
private slots:
    void ruleMatchesTheUpdateModeIdentity();
};

void tst_UdevRule::ruleMatchesTheUpdateModeIdentity()
{
    QTemporaryDir dir;
    AppSettings::setFilePath(dir.filePath("settings.ini"));
    quint16 vendor = 0;
    quint16 product = 0;
    QVERIFY(AppSettings().updateModeIds(&vendor, &product));

    const QStringList rules =
        QDir(TestPaths::sourceDir() + "/packaging").entryList({"*.rules"}, QDir::Files);
    QCOMPARE(rules.size(), 1);
    // logind's 73-seat-late.rules turns the tag into access only for rules read before it.
    QVERIFY2(rules.first() < QString("73-seat-late.rules"), qPrintable(rules.first()));
    QFile file(TestPaths::sourceDir() + "/packaging/" + rules.first());
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList matches;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            matches << line;
    }
    QCOMPARE(matches.size(), 1);
    const QString rule = matches.first();
    // udev compares the sysfs text, which is lower-case hexadecimal.
    const QString vendorText = QString("%1").arg(vendor, 4, 16, QChar('0'));
    const QString productText = QString("%1").arg(product, 4, 16, QChar('0'));
    QVERIFY2(rule.contains(QString("ATTRS{idVendor}==\"%1\"").arg(vendorText)), qPrintable(rule));
    QVERIFY2(rule.contains(QString("ATTRS{idProduct}==\"%1\"").arg(productText)), qPrintable(rule));
    QVERIFY(rule.contains("SUBSYSTEM==\"hidraw\""));
    QVERIFY(rule.contains("TAG+=\"uaccess\""));
}

QTEST_GUILESS_MAIN(tst_UdevRule)
#include "tst_UdevRule.moc"
