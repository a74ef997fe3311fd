// The note names of the pad editor's picker.

#include "ui/NoteDataModel.h"

#include <QtTest>

class tst_NoteDataModel : public QObject
{
    Q_OBJECT
private slots:
    void nameAndValueOfEachNote_data();
    void nameAndValueOfEachNote();
    void oneRowPerMidiNote();
};

void tst_NoteDataModel::nameAndValueOfEachNote_data()
{
    // In these rows the number within the octave is note % 12 and the octave is note / 12 - 1: 69
    // gives 9 and 4, so "A4", while 11 and 12 lie on either side of the step from "B-1" to "C0".
    QTest::addColumn<int>("note");
    QTest::addColumn<QString>("name");
    QTest::newRow("lowest") << 0 << "C-1";
    QTest::newRow("first sharp") << 1 << "C#-1";
    QTest::newRow("last of octave -1") << 11 << "B-1";
    QTest::newRow("octave 0 begins") << 12 << "C0";
    QTest::newRow("middle C") << 60 << "C4";
    QTest::newRow("concert A") << 69 << "A4";
    QTest::newRow("highest") << 127 << "G9";
}

void tst_NoteDataModel::nameAndValueOfEachNote()
{
    QFETCH(int, note);
    QFETCH(QString, name);
    NoteDataModel model;
    // The scene reads the roles by name.
    const QHash<int, QByteArray> roles = model.roleNames();
    // The -1 default marks a name missing from roleNames(), so the check below stops the test
    // before data() is asked for a role that does not exist.
    const int keyRole = roles.key("key", -1);
    const int valueRole = roles.key("value", -1);
    QVERIFY(keyRole != -1 && valueRole != -1);
    const QModelIndex row = model.index(note);
    QCOMPARE(model.data(row, keyRole).toString(), name);
    QCOMPARE(model.data(row, valueRole).toInt(), note);
}

void tst_NoteDataModel::oneRowPerMidiNote()
{
    NoteDataModel model;
    // One row for each number from 0 to 127, which lets the test above use the note itself as row.
    QCOMPARE(model.rowCount(), 128);
}

QTEST_MAIN(tst_NoteDataModel)
#include "tst_NoteDataModel.moc"
