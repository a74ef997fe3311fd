// The editors of the main window against quintrel-sim over a private JACK server: once the
// controller's configuration has arrived every editor shows it, and an edit made in the scene
// reaches the controller with "Send To Hardware" as exactly that one change. With
// QUINTREL_SCREENSHOT_DIR set it also writes each region and the colour dialog there
// (tests/screenshot.sh).

#include "app/MainWindow.h"
#include "model/ConfigImageLayout.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "model/SettingNames.h"
#include "support/SceneItems.h"
#include "support/SceneWithController.h"
#include "support/Waits.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Setting = SettingNames::Setting;
using Display = SettingNames::Display;
using Control = SettingNames::Control;

const int kTimeoutMs = Waits::midiAnswerMs;

// The name must be one that SettingNames::find knows, since the result is dereferenced. The
// assertion prints the name, which points to a misspelt row in the test data.
const Setting& settingNamed(const QString& name)
{
    const Setting* setting = SettingNames::find(name);
    Q_ASSERT_X(setting, "settingNamed", qPrintable(name));
    return *setting;
}

int valueOf(const QByteArray& image, const QString& name)
{
    return SettingNames::read(image, settingNamed(name));
}

// Every setting a value of its own, so that a control showing its neighbour's value, or
// another bank's, is seen.
QByteArray variedImage()
{
    // Starting from the default image gives the bytes that the loop leaves alone, such as the
    // reserved settings, their default values.
    DataManagement defaults;
    defaults.initDefaultData();
    QByteArray image = defaults.imageData();
    for (const Setting& setting : SettingNames::all()) {
        if (setting.control == Control::Reserved)
            continue;
        if (setting.display == Display::Colour) {
            // Each channel stays within 0 to 127, and the three factors make them differ. A colour
            // at offset 100 gets red 500 % 128 = 116, green 1100 % 128 = 76 and blue 300 % 128 =
            // 44, packed with red in the highest place.
            const int red = setting.offset * 5 % 128, green = setting.offset * 11 % 128;
            const int blue = setting.offset * 3 % 128;
            SettingNames::write(image, setting, red << 16 | green << 8 | blue);
            continue;
        }
        // The remainder keeps the value inside the setting's own range. At offset 100 the sum is
        // 703: a range of 0 to 127 gets 703 % 128 = 63, and a range of 1 to 16 gets 1 + 703 % 16 =
        // 16. Nothing here is random, so two calls give the same image, which the test data relies
        // on.
        const int span = setting.maximum - setting.minimum + 1;
        SettingNames::write(image, setting, setting.minimum + (setting.offset * 7 + 3) % span);
    }
    // The controls the edits below use must be enabled and shown: a note pad, control-change
    // knobs, faders and buttons.
    for (const char* name :
         {"bank D / pad 13 / type", "bank A / knob 3 / type", "bank A / knob 5 / type",
          "bank D / knob 8 / type", "bank A / fader 1 / type", "bank D / fader 4 / type",
          "bank A / fader 2 / button R / type", "transport / record / type"})
        SettingNames::write(image, settingNamed(QString::fromLatin1(name)), 0);
    return image;
}

// The name assistive technology reads for an item (its Accessible.name).
QString accessibleName(QQuickItem* item)
{
    // An item without an accessible interface yields an empty name, so it is passed over in a
    // search for a real one.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// Walks the visual children depth first and also looks below a match, so an item nested in another
// of the same name is found too. The root itself is not compared. Hidden items are included;
// callers that need a visible one have to choose it themselves, as control() does.
void collectNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>* found)
{
    for (QQuickItem* child : root->childItems()) {
        if (accessibleName(child) == name)
            found->append(child);
        collectNamed(child, name, found);
    }
}

QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collectNamed(root, name, &found);
    return found;
}

// What a control shows, in the words valueShown() uses.
QString shownBy(const QQuickItem* item)
{
    // The order of these checks matters, because a control can have several of the properties: a
    // button has both a checked state and a text, and only the state tells its value. A property
    // the item lacks comes back as an invalid QVariant and leads on to the next check. What
    // remains is taken for a colour swatch and read as its "#rrggbb" name.
    const QVariant entry = item->property("currentIndex");
    if (entry.isValid())
        return QStringLiteral("entry %1").arg(entry.toInt());
    const QVariant checked = item->property("checked");
    if (checked.isValid())
        return checked.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    const QVariant text = item->property("text");
    if (text.isValid())
        return text.toString();
    return item->property("color").value<QColor>().name();
}

// What the control of a setting shows for a value: a channel is the entry one below it, a
// choice the entry of its number (momentary and toggle the state of a button), a colour the
// stored channels doubled.
QString valueShown(const Setting& setting, int value)
{
    // The field name is tested before the display kind, so that channel and mode are not caught by
    // the general choice rule. Channel 16 becomes "entry 15", while a choice of value 2 becomes
    // "entry 2". The wording has to match shownBy() exactly, because the two results are compared
    // as strings.
    if (setting.field == QLatin1String("channel"))
        return QStringLiteral("entry %1").arg(value - 1);
    if (setting.display == Display::OnOff || setting.field == QLatin1String("mode"))
        return value ? QStringLiteral("on") : QStringLiteral("off");
    if (setting.display == Display::Choice)
        return QStringLiteral("entry %1").arg(value);
    if (setting.display == Display::Colour)
        return SettingNames::colourText(value);
    return QString::number(value);
}

// The value an edit sets: one step up, or down from the top of the range.
int nextValue(const Setting& setting, int value)
{
    // Only red moves, while the mask keeps green and blue: 0x744C2C becomes 0x754C2C, and 0x7F4C2C
    // turns back to 0x7E4C2C. Changing a single component matters, because the edit test accepts
    // one differing byte in the image and no more.
    if (setting.display == Display::Colour) {
        const int red = value >> 16;
        return (red < 127 ? red + 1 : red - 1) << 16 | (value & 0xFFFF);
    }
    // For a setting with the two values 0 and 1 this is the other value, which is what a click on
    // a toggle gives.
    return value < setting.maximum ? value + 1 : value - 1;
}

// The result is in scene coordinates and is handed to mouseClick as a window position. It is
// worked out at the moment of the call, so an item still moving would be missed; the callers wait
// for swipes and popups to settle first.
QPoint centreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Lists each difference as "offset (old -> new)", for example "12 (3 -> 4)". The edit test counts
// the opening brackets to get the number of changed bytes, so the format must keep exactly one for
// each entry. Bytes beyond the shorter array are not compared.
QString differingBytes(const QByteArray& a, const QByteArray& b)
{
    QStringList offsets;
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        // The cast to uchar makes arg() print the byte as a number; a plain char would be inserted
        // as a character.
        if (a.at(i) != b.at(i))
            offsets
                << QStringLiteral("%1 (%2 -> %3)").arg(i).arg(uchar(a.at(i))).arg(uchar(b.at(i)));
    }
    return offsets.join(QStringLiteral(", "));
}

// The index is the bank number used in page names, the letter is the one used in setting names and
// on the tabs: bank 3 is "padPage3" but "bank D".
const QStringList kBanks = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D")};

} // namespace

// All tests share one scene and one simulator, and Qt Test runs the slots in the order they are
// declared. The comparison of the editors therefore sees the configuration as loaded, before the
// edits change it. The edits add up from row to row, so each row takes its starting image from the
// simulator and not from the preset.
class tst_EditorsWithController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void editorsShowTheControllersValues_data();
    void editorsShowTheControllersValues();
    void regionsRender();
    void editReachesTheController_data();
    void editReachesTheController();

private:
    QQuickWindow* sceneWindow() const;
    QQuickItem* item(const QString& objectName) const;
    QQuickItem* control(const QString& pageName, const QString& name) const;
    void showBank(const QString& tabsName, int bank, const QString& pageName);
    void typeInto(QQuickItem* input, const QString& text);
    void chooseEntry(QQuickItem* comboBox, int entry);
    void changeColour(QQuickItem* swatch, int redComponent);
    void sendWithFileMenu();
    QImage renderedContent();
    void saveScreenshot(const QImage& picture, const QRect& area, const QString& name);

    SceneWithController m_scene;
    // Refers into m_scene, so m_scene has to stay declared ahead of it.
    SimProcess& m_sim = m_scene.sim();
    QByteArray m_controllerImage;
    // Set from m_scene.window() in initTestCase and not deleted here.
    MainWindow* m_window = nullptr;
};

void tst_EditorsWithController::initTestCase()
{
    // The simulator gets this image as a preset file before the window connects, so the values the
    // editors show later can only match if they came across from the controller.
    m_controllerImage = variedImage();
    const QString preset = m_scene.filePath(QStringLiteral("controller.stm"));
    QString error;
    QVERIFY2(PresetFile::write(preset, m_controllerImage, &error), qPrintable(error));
    QVERIFY(m_scene.start({QStringLiteral("--preset"), preset}));
    m_window = m_scene.window();
    // Makes sure that the simulator took over the preset before anything is concluded from the
    // window. The comparison covers bytes 7 to 1006 and leaves the seven ahead of them out.
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), m_controllerImage.mid(7, 1000));
    // The banks the start does not show are built right after the first frame.
    QQuickItem* mainPage = item(QStringLiteral("mainPage"));
    QVERIFY(mainPage);
    // The test data names pages of bank 3 as well, and item() can find a page only after it has
    // been built.
    QTRY_VERIFY_WITH_TIMEOUT(mainPage->property("allBanksBuilt").toBool(), kTimeoutMs);
    // Found at start by the presence monitor, which asks for the configuration.
    const DataManagement* model = m_window->dataManagement();
    // Once the model holds the controller's image, the tests can compare controls without a wait
    // of their own.
    QTRY_COMPARE_WITH_TIMEOUT(model->imageData().mid(7, 1000), m_controllerImage.mid(7, 1000),
                              kTimeoutMs);
}

void tst_EditorsWithController::cleanupTestCase()
{
    m_scene.stop();
}

QQuickWindow* tst_EditorsWithController::sceneWindow() const
{
    return m_scene.sceneWindow();
}

QQuickItem* tst_EditorsWithController::item(const QString& objectName) const
{
    return SceneItems::find(sceneWindow()->contentItem(), objectName);
}

// The control named `name` on the page `pageName`; of equally named ones (the channel box
// of each panel of a knob) the one shown.
QQuickItem* tst_EditorsWithController::control(const QString& pageName, const QString& name) const
{
    // A missing page and a missing control both give a null pointer, since value(0) of an empty
    // list is null; the caller has to check. When no match is visible the first hidden one is
    // returned, so a result does not prove that the control can be clicked.
    QQuickItem* page = item(pageName);
    if (!page)
        return nullptr;
    const QList<QQuickItem*> found = itemsNamed(page, name);
    for (QQuickItem* candidate : found) {
        if (candidate->isVisible())
            return candidate;
    }
    return found.value(0);
}

void tst_EditorsWithController::editorsShowTheControllersValues_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setting");
    // The setting's path doubles as the row's name, so a failure names the setting at once.
    auto row = [](const QString& page, const QString& name, const QString& setting) {
        QTest::newRow(qPrintable(setting)) << page << name << setting;
    };
    // Needed while the rows are made, because the accessible name of a pad's number field depends
    // on the pad's type. It equals the image loaded at the start, as variedImage() gives the same
    // result each time.
    const QByteArray controllerImage = variedImage();
    // The first and the last bank stand for the four, which would show a page bound to the wrong
    // bank.
    for (int bank : {0, 3}) {
        const QString letter = kBanks.at(bank);
        const QString padPage = QStringLiteral("padPage%1").arg(bank);
        for (int pad : {1, 6, 11, 16}) {
            const QString pads = QStringLiteral("bank %1 / pad %2 / ").arg(letter).arg(pad);
            const QString named = QStringLiteral("Pad %1 ").arg(pad);
            // Indexed by the pad's type: 0 is a note, 1 a controller, 2 a program. The three names
            // lead to the same stored field, "note", so a pad of type 1 is looked up as
            // "controller number" and still compared with its "note" setting.
            const QStringList numbers = {QStringLiteral("note number"),
                                         QStringLiteral("controller number"),
                                         QStringLiteral("program number")};
            const int type = valueOf(controllerImage, pads + QStringLiteral("type"));
            row(padPage, named + QStringLiteral("type"), pads + QStringLiteral("type"));
            row(padPage, named + numbers.value(type), pads + QStringLiteral("note"));
            row(padPage, named + QStringLiteral("channel"), pads + QStringLiteral("channel"));
            row(padPage, named + QStringLiteral("mode"), pads + QStringLiteral("mode"));
            row(padPage, named + QStringLiteral("colour"), pads + QStringLiteral("colour"));
        }
        // Pairs the words in a control's accessible name with the field name in the setting's
        // path. The order counts: faders take the first five pairs and so leave out the two for
        // pitch bend, which have to stay at the end.
        const QList<QPair<QString, QString>> rangeFields = {
            {QStringLiteral("type"), QStringLiteral("type")},
            {QStringLiteral("CC"), QStringLiteral("number")},
            {QStringLiteral("CC min"), QStringLiteral("minimum")},
            {QStringLiteral("CC max"), QStringLiteral("maximum")},
            {QStringLiteral("channel"), QStringLiteral("channel")},
            {QStringLiteral("pitch bend MSB min"), QStringLiteral("msb minimum")},
            {QStringLiteral("pitch bend MSB max"), QStringLiteral("msb maximum")}};
        for (int knob : {1, 8}) {
            for (const auto& field : rangeFields)
                row(QStringLiteral("knobPage%1").arg(bank),
                    QStringLiteral("Knob %1 %2").arg(knob).arg(field.first),
                    QStringLiteral("bank %1 / knob %2 / %3")
                        .arg(letter)
                        .arg(knob)
                        .arg(field.second));
        }
        const QString faderPage = QStringLiteral("faderPage%1").arg(bank);
        for (int fader : {1, 4}) {
            for (const auto& field : rangeFields.mid(0, 5))
                row(faderPage, QStringLiteral("Fader %1 %2").arg(fader).arg(field.first),
                    QStringLiteral("bank %1 / fader %2 / %3")
                        .arg(letter)
                        .arg(fader)
                        .arg(field.second));
        }
        for (const QString& button : {QStringLiteral("M"), QStringLiteral("R")}) {
            for (const QString& field : {QStringLiteral("type"), QStringLiteral("number"),
                                         QStringLiteral("channel"), QStringLiteral("mode")})
                row(faderPage, QStringLiteral("Fader 2 button %1 %2").arg(button, field),
                    QStringLiteral("bank %1 / fader 2 / button %2 / %3")
                        .arg(letter, button, field));
        }
    }
    const QStringList transport = {QStringLiteral("start"), QStringLiteral("stop"),
                                   QStringLiteral("record")};
    for (const QString& button : transport) {
        // Turns "record" into "Record button ", the form the accessible names have, while the
        // setting path keeps the lower case.
        const QString named = button.at(0).toUpper() + button.mid(1) + QStringLiteral(" button ");
        for (const QString& field : {QStringLiteral("type"), QStringLiteral("number"),
                                     QStringLiteral("channel"), QStringLiteral("mode")})
            row(QStringLiteral("transportPage"), named + field,
                QStringLiteral("transport / %1 / %2").arg(button, field));
    }
    // These settings belong to no bank, and their names on screen follow no common pattern with
    // their paths, so each pair is written out.
    const QList<QPair<QString, QString>> pane = {
        {QStringLiteral("Note repeat tempo"), QStringLiteral("note repeat / tempo")},
        {QStringLiteral("Note repeat time division"),
         QStringLiteral("note repeat / time division")},
        {QStringLiteral("Note repeat swing"), QStringLiteral("note repeat / swing")},
        {QStringLiteral("Note repeat gate"), QStringLiteral("note repeat / gate")},
        {QStringLiteral("Sequencer tempo"), QStringLiteral("sequencer / tempo")},
        {QStringLiteral("Record marquee"), QStringLiteral("sequencer / rec marquee")},
        {QStringLiteral("Fixed velocity"), QStringLiteral("velocity / fixed value")},
        {QStringLiteral("Velocity curve"), QStringLiteral("velocity / curve")}};
    for (const auto& field : pane)
        row(QStringLiteral("parameterPane"), field.first, field.second);
}

// Every control of that name on the page (a knob's channel is on each of its three panels)
// shows the value the controller holds.
void tst_EditorsWithController::editorsShowTheControllersValues()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QQuickItem* pageItem = item(page);
    QVERIFY(pageItem);
    // Hidden controls are found too, so the page does not have to be brought into view, and a
    // panel that is not shown must hold the right value as well.
    const QList<QQuickItem*> controls = itemsNamed(pageItem, name);
    QVERIFY2(!controls.isEmpty(), qPrintable(name));
    const QByteArray controllerImage = m_sim.dumpImage();
    const Setting& named = settingNamed(setting);
    // The expected text comes from the simulator's own image, so the row checks the way from the
    // controller to the control and not just the window's model.
    const QString expected = valueShown(named, SettingNames::read(controllerImage, named));
    for (const QQuickItem* shown : controls)
        QCOMPARE(shownBy(shown), expected);
}

// The four regions and the colour dialog as the controller's configuration fills them.
void tst_EditorsWithController::regionsRender()
{
    if (qEnvironmentVariableIsEmpty("QUINTREL_SCREENSHOT_DIR"))
        QSKIP("only with QUINTREL_SCREENSHOT_DIR");
    const QImage picture = renderedContent();
    QVERIFY(!picture.isNull());
    for (const char* panel : {"knobPanel", "parameterPanel", "faderPanel", "padPanel"}) {
        QQuickItem* region = item(QString::fromLatin1(panel));
        QVERIFY(region);
        // From 20 pixels above the panel, where its bank tabs hang over the edge.
        const QRectF area =
            region->mapRectToScene(QRectF(0, -20, region->width(), region->height() + 20));
        saveScreenshot(picture, area.toAlignedRect(),
                       QStringLiteral("region-%1.png").arg(QString::fromLatin1(panel)));
    }
    QQuickItem* swatch = control(QStringLiteral("padPage0"), QStringLiteral("Pad 6 colour"));
    QVERIFY(swatch);
    // Looked up as a QObject, since a popup is not itself an item and item() would not find it.
    QObject* dialog = sceneWindow()->findChild<QObject*>(QStringLiteral("colorDialog"));
    QVERIFY(dialog);
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(swatch));
    // Becomes true only when the opening transition has ended, so the picture does not catch the
    // dialog half faded in.
    QTRY_VERIFY(dialog->property("opened").toBool());
    saveScreenshot(renderedContent(), QRect(QPoint(0, 0), sceneWindow()->size()),
                   QStringLiteral("color-dialog-with-controller.png"));
    // Rejecting leaves the pad's colour as it was, and the wait makes sure that the dialog is gone
    // before the next test clicks into the scene.
    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_EditorsWithController::editReachesTheController_data()
{
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<int>("bank");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("paneSend");
    // The value the edit sets; -1: one step from the value held.
    QTest::addColumn<int>("value");
    // A row with an empty tab bar name is for a control outside the banks; its bank of -1 is then
    // never used.
    const QString pads = QStringLiteral("padTabs"), knobs = QStringLiteral("knobTabs");
    QTest::newRow("pad note typed") << pads << 3 << "padPage3"
                                    << "Pad 13 note number"
                                    << "bank D / pad 13 / note" << false << -1;
    QTest::newRow("pad colour") << pads << 0 << "padPage0"
                                << "Pad 6 colour"
                                << "bank A / pad 6 / colour" << false << -1;
    QTest::newRow("knob max typed") << knobs << 0 << "knobPage0"
                                    << "Knob 3 CC max"
                                    << "bank A / knob 3 / maximum" << false << -1;
    QTest::newRow("knob channel chosen") << knobs << 3 << "knobPage3"
                                         << "Knob 8 channel"
                                         << "bank D / knob 8 / channel" << false << -1;
    QTest::newRow("fader min typed") << knobs << 0 << "faderPage0"
                                     << "Fader 1 CC min"
                                     << "bank A / fader 1 / minimum" << false << -1;
    // The name is that of the tab to click, not of the whole type control. The type was set to 0
    // in variedImage(), so one step up is 1, and the click on PC has to store exactly that.
    QTest::newRow("fader type tab") << knobs << 3 << "faderPage3"
                                    << "Fader 4 type PC"
                                    << "bank D / fader 4 / type" << false << -1;
    QTest::newRow("fader button pressed") << knobs << 0 << "faderPage0"
                                          << "Fader 2 button R mode"
                                          << "bank A / fader 2 / button R / mode" << false << -1;
    QTest::newRow("transport number typed") << QString() << -1 << "transportPage"
                                            << "Record button number"
                                            << "transport / record / number" << false << -1;
    QTest::newRow("record marquee") << QString() << -1 << "parameterPane"
                                    << "Record marquee"
                                    << "sequencer / rec marquee" << false << -1;
    // The only row that presses the pane's own send button; the others go through the File menu.
    QTest::newRow("note repeat tempo, pane's send") << QString() << -1 << "parameterPane"
                                                    << "Note repeat tempo"
                                                    << "note repeat / tempo" << true << -1;
    // The pane's controls write when their edit ends: the File menu's send carries them.
    QTest::newRow("sequencer tempo typed") << QString() << -1 << "parameterPane"
                                           << "Sequencer tempo"
                                           << "sequencer / tempo" << false << -1;
    QTest::newRow("fixed velocity typed") << QString() << -1 << "parameterPane"
                                          << "Fixed velocity"
                                          << "velocity / fixed value" << false << -1;
    QTest::newRow("velocity curve chosen") << QString() << -1 << "parameterPane"
                                           << "Velocity curve"
                                           << "velocity / curve" << false << -1;
    QTest::newRow("note repeat gate chosen") << QString() << -1 << "parameterPane"
                                             << "Note repeat gate"
                                             << "note repeat / gate" << false << -1;
    // A knob stores the tab it shows.
    QTest::newRow("knob PITCH BEND tab") << knobs << 0 << "knobPage0"
                                         << "Knob 5 type PITCH BEND"
                                         << "bank A / knob 5 / type" << false << 2;
    // This row follows the one that stored 2 for the same knob, so 1 is again a change. A fixed
    // value has to differ from the one held at that moment, or the final count of changed bytes
    // would be 0.
    QTest::newRow("knob CHN TOUCH tab") << knobs << 0 << "knobPage0"
                                        << "Knob 5 type CHN TOUCH"
                                        << "bank A / knob 5 / type" << false << 1;
}

// The edit is made as a user makes it (typing and Enter, a press, a chosen entry, the colour
// dialog), then sent; the controller's image is the one before with exactly that change.
void tst_EditorsWithController::editReachesTheController()
{
    QFETCH(QString, tabs);
    QFETCH(int, bank);
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QFETCH(bool, paneSend);
    QFETCH(int, value);
    if (!tabs.isEmpty())
        showBank(tabs, bank, page);
    QQuickItem* target = control(page, name);
    QVERIFY2(target, qPrintable(name));
    QVERIFY(target->isEnabled());

    // Read from the simulator for each row, because the rows before have already changed its
    // configuration.
    const QByteArray before = m_sim.dumpImage();
    QCOMPARE(before.size(), ConfigImageLayout::ImageSize);
    const Setting& named = settingNamed(setting);
    if (value < 0)
        value = nextValue(named, SettingNames::read(before, named));
    // The expected image is built with the same write function that defines the setting's place,
    // on a copy of the image before, so any other byte that the window alters on the way shows up
    // as a difference.
    QByteArray expected = before;
    SettingNames::write(expected, named, value);

    // The kind of control decides how the edit is made. A channel box needs the entry below its
    // value, so channel 5 is entry 4. What is neither a colour, a list nor a text input is a
    // button or tab, where a single click has to lead to the value.
    if (named.display == Display::Colour)
        changeColour(target, value >> 16);
    else if (target->property("currentIndex").isValid())
        chooseEntry(target, named.field == QLatin1String("channel") ? value - 1 : value);
    else if (target->inherits("QQuickTextInput"))
        typeInto(target, QString::number(value));
    else
        QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(target));
    // A failed check inside a helper only leaves that helper, so without this the test would go on
    // and send an edit that was never completed.
    if (QTest::currentTestFailed())
        return;

    if (paneSend) {
        QQuickItem* send =
            control(QStringLiteral("parameterPane"), QStringLiteral("SEND TO HARDWARE"));
        QVERIFY(send);
        QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(send));
    } else {
        sendWithFileMenu();
    }
    // The image may be read only after the simulator reports the arrival; an earlier dump could
    // still be the old one.
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));
    const QByteArray after = m_sim.dumpImage();
    QVERIFY2(after == expected, qPrintable(QStringLiteral("differing from the expected image: ") +
                                           differingBytes(expected, after)));
    // The comparison above would also pass if expected and before were equal. Counting one bracket
    // proves that the edit changed something, and no more than one byte.
    QCOMPARE(differingBytes(before, after).count(QLatin1Char('(')), 1);
}

// Chooses a bank on a tab bar as the user does and waits until the swipe view has brought
// the bank's page fully into view.
void tst_EditorsWithController::showBank(const QString& tabsName, int bank, const QString& pageName)
{
    QQuickItem* tabs = item(tabsName);
    QVERIFY(tabs);
    // The tab is found by its accessible name, "BANK D" for bank 3. Exactly one match is required,
    // so the click cannot go to a tab of another bar or to a nested item of the same name.
    const QList<QQuickItem*> tab = itemsNamed(tabs, QStringLiteral("BANK ") + kBanks.at(bank));
    QCOMPARE(tab.size(), 1);
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(tab.first()));
    QQuickItem* page = item(pageName);
    QVERIFY(page);
    QQuickItem* view = page->parentItem();
    // Climbs from the page to the swipe view around it, because the page's position inside that
    // view tells when the swipe is over.
    while (view && !view->inherits("QQuickSwipeView"))
        view = view->parentItem();
    QVERIFY(view);
    // The page's left edge reaches 0 when the view has come to rest. Half a pixel of tolerance
    // allows for rounding, and a click made before that would land beside its target.
    QTRY_VERIFY(qAbs(page->mapToItem(view, QPointF(0, 0)).x()) < 0.5);
}

void tst_EditorsWithController::typeInto(QQuickItem* input, const QString& text)
{
    // The click must have given the input the focus before keys are sent, or they would go to
    // another item. Ctrl+A selects the old number, so that the digits replace it instead of being
    // added to it.
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(input));
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClick(sceneWindow(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar digit : text)
        QTest::keyClick(sceneWindow(), digit.toLatin1());
    // Return ends the edit, which is when the value is written. The check after it notices a
    // number that the input refused, cut short or changed.
    QTest::keyClick(sceneWindow(), Qt::Key_Return);
    QCOMPARE(input->property("text").toString(), text);
}

// Opens the list with a click, walks to the entry with the arrow keys and takes it with
// Enter.
void tst_EditorsWithController::chooseEntry(QQuickItem* comboBox, int entry)
{
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(comboBox));
    QObject* popup = comboBox->property("popup").value<QObject*>();
    QVERIFY(popup);
    // The keys are sent only when the list is fully open, as the closed box could handle them
    // differently.
    QTRY_VERIFY(popup->property("opened").toBool());
    // The distance is counted from the current entry: going from 3 to 5 takes two presses of Down,
    // from 3 to 0 three of Up. If the entry is already the current one, no arrow is pressed and
    // Return just closes the list.
    const int current = comboBox->property("currentIndex").toInt();
    const Qt::Key key = entry > current ? Qt::Key_Down : Qt::Key_Up;
    for (int step = 0; step < qAbs(entry - current); ++step)
        QTest::keyClick(sceneWindow(), key);
    QTest::keyClick(sceneWindow(), Qt::Key_Return);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(comboBox->property("currentIndex").toInt(), entry);
}

// Opens the colour dialog from the swatch, types the red component and confirms.
void tst_EditorsWithController::changeColour(QQuickItem* swatch, int redComponent)
{
    QObject* dialog = sceneWindow()->findChild<QObject*>(QStringLiteral("colorDialog"));
    QVERIFY(dialog);
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(swatch));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* content = dialog->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    QQuickItem* red = SceneItems::find(content, QStringLiteral("redField"));
    QQuickItem* confirm = SceneItems::find(content, QStringLiteral("confirmButton"));
    QVERIFY(red && confirm);
    // The input is searched for inside redField, so the number goes to red and the other
    // components keep what the dialog was opened with. The dialog works with doubled components: a
    // stored 117 is typed as 234, and the highest, 127, as 254.
    typeInto(SceneItems::find(red, QStringLiteral("numberInput")),
             QString::number(redComponent * 2));
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(confirm));
    // Waits for the dialog to disappear, so that the click for sending which follows reaches the
    // scene.
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_EditorsWithController::sendWithFileMenu()
{
    QObject* menu = sceneWindow()->findChild<QObject*>(QStringLiteral("fileMenu"));
    QVERIFY(menu);
    QVERIFY(QMetaObject::invokeMethod(menu, "open"));
    QTRY_VERIFY(menu->property("opened").toBool());
    // Open, Recent Presets, Save, Save As, Send To Hardware.
    const int sendIndex = 4;
    // itemAt() counts from 0, so 4 is the fifth entry. The text is compared before the click,
    // which turns a reordered menu into a clear failure instead of the wrong action.
    QQuickItem* entry = nullptr;
    QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                      Q_ARG(int, sendIndex)));
    QVERIFY(entry);
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Send To Hardware"));
    // The entries are made when the menu first opens: wait until the list has laid them out.
    QTRY_VERIFY(entry->y() >= sendIndex * entry->height() - 1);
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, centreOf(entry));
    // The menu has to be closed before the next row clicks into the scene.
    QTRY_VERIFY(!menu->property("visible").toBool());
}

QImage tst_EditorsWithController::renderedContent()
{
    // The grab is only started here; the picture exists once ready is emitted, and the shared
    // pointer keeps the result alive until then. If the grab cannot start or takes more than five
    // seconds, the returned image is null, which the caller can test with isNull().
    const QSharedPointer<QQuickItemGrabResult> result = sceneWindow()->contentItem()->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(5000))
        return {};
    return result->image();
}

void tst_EditorsWithController::saveScreenshot(const QImage& picture, const QRect& area,
                                               const QString& name)
{
    // Set whenever this is reached, because regionsRender() skips itself when the variable is
    // empty. The directory is created with its parents if needed, and the suffix in the name
    // selects the image format.
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // The window's content is rendered at its own size; the scene's scale maps design
    // pixels onto it.
    QVERIFY2(picture.copy(area).save(path), qPrintable(path));
    qInfo() << "Screenshot written to" << path;
}

QTEST_MAIN(tst_EditorsWithController)
#include "tst_EditorsWithController.moc"
