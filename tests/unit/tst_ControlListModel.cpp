/*
 * Checks ControlListModel over a DataManagement image filled with defaults: what its rows show,
 * which signals it sends and which writes it refuses. Many table rows carry a Change, a stored
 * function that edits through either the data or the model; the test body runs it while a
 * QSignalSpy watches dataChanged. Edits from both sides must therefore look the same to a view.
 * The spy has to be attached after the fixture and bank are set up, since loads and bank switches
 * emit the same signal.
 */
#include "model/DataManagement.h"
#include "model/ImageHistory.h"
#include "ui/ControlListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

using Kind = ControlListModel::Kind;
using Change = std::function<void(DataManagement&, ControlListModel&)>;

// A configuration reply whose settings differ from the defaults almost everywhere.
QByteArray patternedReply()
{
    // Values run 3, 10, 17 and so on, wrapping at 100, so each byte stays below 128. As 7 and 100
    // share no factor, a value repeats only every 100 bytes, and a read from a nearby wrong offset
    // shows up as a mismatch.
    QByteArray bytes(1008, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + 3) % 100);
    return bytes;
}

// A fresh image with defaults and one model on top of it, built anew for each table row so that no
// edit leaks into the next.
struct Fixture
{
    explicit Fixture(Kind kind)
    {
        // The defaults go in before the model exists, so the model starts on a filled image.
        data.initDefaultData();
        model = std::make_unique<ControlListModel>(kind, data);
    }
    // Must stay above the model: members are destroyed in reverse order, and the model is built on
    // this object.
    DataManagement data;
    std::unique_ptr<ControlListModel> model;
};

} // namespace
// Lets both types travel in a QVariant, which addColumn() and QFETCH need. The macro has to stand
// at global scope, hence after the namespace closes.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Change)

/// The scene's list models show the image through DataManagement and write into it through
/// the same setters the scene calls, with one dataChanged per edit and one per load.
class tst_ControlListModel : public QObject
{
    Q_OBJECT
private slots:
    void everyModelPassesTheModelTester_data();
    void everyModelPassesTheModelTester();
    void oneEditIsOneDataChangedOfOneRow_data();
    void oneEditIsOneDataChangedOfOneRow();
    void editsOfOtherControlsChangeNothing_data();
    void editsOfOtherControlsChangeNothing();
    void aLoadIsOneDataChangedOverAllRows_data();
    void aLoadIsOneDataChangedOverAllRows();
    void rowsShowTheChosenBank();
    void writesOutsideTheRangeAreRefused_data();
    void writesOutsideTheRangeAreRefused();
    void editsAreUndoSteps();
};

void tst_ControlListModel::everyModelPassesTheModelTester_data()
{
    // The row counts are those of one bank, not of the whole device: 16 pads are shown at a time,
    // and the parameters share a single row.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("pads") << Kind::Pads << 16;
    QTest::newRow("knobs") << Kind::Knobs << 8;
    QTest::newRow("faders") << Kind::Faders << 4;
    QTest::newRow("transport") << Kind::Transport << 3;
    QTest::newRow("parameters") << Kind::Parameters << 1;
}

void tst_ControlListModel::everyModelPassesTheModelTester()
{
    QFETCH(Kind, kind);
    QFETCH(int, rows);
    Fixture f(kind);
    // The tester listens to the model's signals and reports broken model rules as test failures by
    // itself. The calls after the role check therefore only need to put the model through a bank
    // switch, a load, an edit, a batch and a reset.
    QAbstractItemModelTester tester(f.model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(f.model->rowCount(), rows);
    const QHash<int, QByteArray> roles = f.model->roleNames();
    // Each role the model names must give a valid value in each row, so a role without a value
    // behind it fails here, with its name as the message.
    for (int row = 0; row < rows; ++row)
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
            QVERIFY2(f.model->data(f.model->index(row), role.key()).isValid(), role.value());
    f.model->setBank(f.model->bankCount() - 1);
    const QByteArray reply = patternedReply();
    f.data.loadDeviceData(reply.constData(), reply.size());
    const int firstRole = ControlListModel::FirstSettingRole;
    // The result is not checked, as this step is only there to give the tester a write to watch.
    f.model->setData(f.model->index(rows - 1), 1, firstRole);
    f.data.setPadBatch(1, "note", false, "padData", 3);
    f.data.initDefaultData();
}

void tst_ControlListModel::oneEditIsOneDataChangedOfOneRow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("bank");
    QTest::addColumn<Change>("edit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QVariant>("shown");

    // Builds an edit that writes through setValue() and must be accepted. It captures by value
    // because the function runs long after this one has returned; the name pointer stays good
    // because the callers pass literals. A failing QVERIFY leaves only the inner function, but the
    // test is still marked as failed.
    auto viaModel = [](int row, const char* name, QVariant value) {
        return Change([=](DataManagement&, ControlListModel& m) {
            QVERIFY(m.setValue(row, QString::fromLatin1(name), value));
        });
    };
    QTest::newRow("pad number through the model") << Kind::Pads << 0 << viaModel(5, "padData", 99)
                                                  << 5 << QStringList{"padData"} << QVariant(99);
    // Pad 35 is row 3 of the third bank: 2 * 16 + 3.
    QTest::newRow("pad channel of bank C through DataMgt")
        << Kind::Pads << 2
        << Change([](DataManagement& d, ControlListModel&) { d.setPadInfo(35, "padCh", 9); }) << 3
        << QStringList{"padCh"} << QVariant(9);
    // One write changes four roles. The colour reads back with the lowest bit of each channel
    // cleared: ff becomes fe, 79 becomes 78 and 00 stays. padColor comes last because the test
    // body compares the shown value with the last role listed.
    QTest::newRow("pad colour: channels and what is shown")
        << Kind::Pads << 1 << viaModel(0, "padColor", "#ff7900") << 0
        << QStringList{"padR", "padG", "padB", "padColor"} << QVariant("#fe7800");
    QTest::newRow("knob pitch-bend type of bank D") << Kind::Knobs << 3 << viaModel(7, "bqmType", 2)
                                                    << 7 << QStringList{"bqmType"} << QVariant(2);
    QTest::newRow("knob high range through DataMgt")
        << Kind::Knobs << 0
        << Change([](DataManagement& d, ControlListModel&) { d.setBQMInfo(2, "bqmLsbMax", 90); })
        << 2 << QStringList{"bqmLsbMax"} << QVariant(90);
    QTest::newRow("fader button R number") << Kind::Faders << 0 << viaModel(1, "clipperAtData2", 64)
                                           << 1 << QStringList{"clipperAtData2"} << QVariant(64);
    QTest::newRow("transport record type") << Kind::Transport << 0 << viaModel(2, "wbtype", 1) << 2
                                           << QStringList{"wbtype"} << QVariant(1);
    QTest::newRow("tempo: the read key's role")
        << Kind::Parameters << 0 << viaModel(0, "seqTempo", 200) << 0 << QStringList{"seqTempo"}
        << QVariant(200);
    // The setter's key and the role differ: writing "curve" must be announced as curveType.
    QTest::newRow("velocity curve through setCurveInten")
        << Kind::Parameters << 0
        << Change([](DataManagement& d, ControlListModel&) { d.setCurveInten("curve", 2); }) << 0
        << QStringList{"curveType"} << QVariant(2);
}

void tst_ControlListModel::oneEditIsOneDataChangedOfOneRow()
{
    QFETCH(Kind, kind);
    QFETCH(int, bank);
    QFETCH(Change, edit);
    QFETCH(int, row);
    QFETCH(QStringList, roles);
    QFETCH(QVariant, shown);
    Fixture f(kind);
    f.model->setBank(bank);
    // Attached after setBank(), which sends a dataChanged of its own that would spoil the count.
    QSignalSpy spy(f.model.get(), &QAbstractItemModel::dataChanged);

    edit(f.data, *f.model);

    QCOMPARE(spy.count(), 1);
    const auto topLeft = spy.at(0).at(0).value<QModelIndex>();
    const auto bottomRight = spy.at(0).at(1).value<QModelIndex>();
    QCOMPARE(topLeft.row(), row);
    QCOMPARE(bottomRight.row(), row);
    // Names are turned into role numbers in table order, and the lists are compared element by
    // element, so the order of roles in the signal matters as well.
    QVector<int> expectedRoles;
    for (const QString& name : roles)
        expectedRoles << f.model->roleOf(name);
    QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), expectedRoles);
    QCOMPARE(f.model->value(row, roles.last()), shown);
}

void tst_ControlListModel::editsOfOtherControlsChangeNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Change>("edit");
    // The model starts on its first bank, pads 0 to 15, so pad 16 is the nearest one it must
    // ignore.
    QTest::newRow("a pad of another bank")
        << Kind::Pads << Change([](DataManagement& d, auto&) { d.setPadInfo(16, "padData", 1); });
    QTest::newRow("a knob, for the faders")
        << Kind::Faders << Change([](DataManagement& d, auto&) { d.setBQMInfo(0, "bqmData", 1); });
    QTest::newRow("a key no setter takes")
        << Kind::Knobs << Change([](DataManagement& d, auto&) { d.setBQMInfo(0, "bqmNope", 1); });
    // A colour channel written by itself through the data gives no signal; the last row shows the
    // model refusing the same key.
    QTest::newRow("the colour bytes alone")
        << Kind::Pads << Change([](DataManagement& d, auto&) { d.setPadInfo(0, "padR", 10); });
    QTest::newRow("a read-only role")
        << Kind::Pads
        << Change([](DataManagement&, auto& m) { QVERIFY(!m.setValue(0, "padR", 10)); });
}

void tst_ControlListModel::editsOfOtherControlsChangeNothing()
{
    QFETCH(Kind, kind);
    QFETCH(Change, edit);
    Fixture f(kind);
    QSignalSpy spy(f.model.get(), &QAbstractItemModel::dataChanged);
    edit(f.data, *f.model);
    QCOMPARE(spy.count(), 0);
}

void tst_ControlListModel::aLoadIsOneDataChangedOverAllRows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Change>("load");
    // Shared by several rows; it changes a great many settings in one call, which must still reach
    // the view as one signal.
    const Change reply([](DataManagement& d, auto&) {
        const QByteArray bytes = patternedReply();
        d.loadDeviceData(bytes.constData(), bytes.size());
    });
    QTest::newRow("pads, a configuration read") << Kind::Pads << reply;
    QTest::newRow("knobs, a configuration read") << Kind::Knobs << reply;
    QTest::newRow("faders, defaults restored")
        << Kind::Faders << Change([](DataManagement& d, auto&) { d.initDefaultData(); });
    QTest::newRow("transport, a preset")
        << Kind::Transport
        << Change([](DataManagement& d, auto&) { d.loadPresetData(QByteArray(1010, '\x05')); });
    QTest::newRow("parameters, a configuration read") << Kind::Parameters << reply;
    // Batches and brightness touch many pads at once, so they are held to the same rule as a full
    // load.
    QTest::newRow("pads, a batch")
        << Kind::Pads
        << Change([](DataManagement& d, auto&) { d.setPadBatch(1, "note", false, "padCh", 5); });
    QTest::newRow("pads, a brightness")
        << Kind::Pads << Change([](DataManagement& d, auto&) { d.setLum(1, 0.5f); });
    // No setting changes here, but each row now stands for another knob, so the view has to read
    // all of them again.
    QTest::newRow("knobs, a bank switch")
        << Kind::Knobs << Change([](DataManagement&, auto& m) { m.setBank(2); });
}

void tst_ControlListModel::aLoadIsOneDataChangedOverAllRows()
{
    QFETCH(Kind, kind);
    QFETCH(Change, load);
    Fixture f(kind);
    QSignalSpy spy(f.model.get(), &QAbstractItemModel::dataChanged);

    load(f.data, *f.model);

    QCOMPARE(spy.count(), 1);
    // The range has to span the whole list, for example rows 0 to 7 for the knobs.
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(spy.at(0).at(1).value<QModelIndex>().row(), f.model->rowCount() - 1);
}

void tst_ControlListModel::rowsShowTheChosenBank()
{
    Fixture f(Kind::Knobs);
    const QByteArray reply = patternedReply();
    f.data.loadDeviceData(reply.constData(), reply.size());
    // The patterned reply makes the banks differ, so showing the wrong one is noticed. The loop
    // ends with bank index 3 on show, and the write after it relies on that.
    for (int bank = 0; bank < 4; ++bank) {
        f.model->setBank(bank);
        for (int row = 0; row < 8; ++row) {
            const int knob = bank * 8 + row;
            QCOMPARE(f.model->value(row, "controlIndex").toInt(), knob);
            // The keys come from getBQMInfo() itself, so each key it returns needs a role of the
            // same name with an equal value.
            const QVariantMap info = f.data.getBQMInfo(knob);
            for (auto it = info.cbegin(); it != info.cend(); ++it)
                QCOMPARE(f.model->value(row, it.key()), it.value());
        }
    }
    // A write lands on the knob of the bank shown: bank D, knob 5 is index 28.
    QVERIFY(f.model->setValue(4, "bqmData", 77));
    QCOMPARE(f.data.getBQMInfo(28).value("bqmData").toInt(), 77);
}

void tst_ControlListModel::writesOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("channel 0") << Kind::Pads << "padCh" << QVariant(0);
    // One above 127, the highest value a MIDI data byte can hold.
    QTest::newRow("number 128") << Kind::Knobs << "bqmData" << QVariant(128);
    QTest::newRow("tempo 300") << Kind::Parameters << "noteRepeatTempo" << QVariant(300);
    // Plain QVariant::toInt() turns "x" into 0, so the text has to be refused before a conversion
    // could pass it off as a number.
    QTest::newRow("not a number") << Kind::Transport << "wbData" << QVariant("x");
    QTest::newRow("not a colour") << Kind::Pads << "padColor" << QVariant("orange-ish");
}

void tst_ControlListModel::writesOutsideTheRangeAreRefused()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    Fixture f(kind);
    // A false result alone isn't enough: the image must also be byte for byte as before, with no
    // partial write left behind.
    const QByteArray before = f.data.imageData();
    QVERIFY(!f.model->setValue(0, name, value));
    QCOMPARE(f.data.imageData(), before);
}

void tst_ControlListModel::editsAreUndoSteps()
{
    Fixture f(Kind::Faders);
    ImageHistory history(f.data);
    const QVariant before = f.model->value(3, "clipperCh");
    // The new channel has to differ from the default one, or there would be no change to record
    // and undo.
    QVERIFY(f.model->setValue(3, "clipperCh", 12));
    history.flush();
    QVERIFY(history.isModified());
    QVERIFY(history.canUndo());
    // Attached after the edit, so it counts only the signal from undo(), which must reach the view
    // like any other edit.
    QSignalSpy spy(f.model.get(), &QAbstractItemModel::dataChanged);
    history.undo();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<QModelIndex>().row(), 3);
    QCOMPARE(f.model->value(3, "clipperCh"), before);
}

QTEST_GUILESS_MAIN(tst_ControlListModel)
#include "tst_ControlListModel.moc"
