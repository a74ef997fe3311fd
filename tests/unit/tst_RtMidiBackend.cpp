#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "midi/RtMidiBackend.h"
#include "support/MessageCapture.h"

#include <QFile>
#include <QtTest>

/// The RtMidi backend on a machine where the chosen MIDI system is missing: no sequencer
/// device for ALSA, no server for JACK. Lists are empty, opens fail with a reason, and
/// nothing throws or crashes.
class tst_RtMidiBackend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missingMidiSystem_data();
    void missingMidiSystem();
    void autoFallsBackToJackWithoutSequencer();

private:
    bool m_hasSequencer = false;
};

void tst_RtMidiBackend::initTestCase()
{
    m_hasSequencer = QFile::exists("/dev/snd/seq");
    // A server name nobody runs, so that JACK finds no server even on a machine with one.
    qputenv("JACK_DEFAULT_SERVER", QByteArray("quintrel-absent-") +
                                       QByteArray::number(QCoreApplication::applicationPid()));
}

void tst_RtMidiBackend::missingMidiSystem_data()
{
    QTest::addColumn<QString>("api");
    QTest::newRow("alsa") << "alsa";
    QTest::newRow("jack") << "jack";
}

void tst_RtMidiBackend::missingMidiSystem()
{
    QFETCH(QString, api);
    if (api == "alsa" && m_hasSequencer)
        QSKIP("this machine has an ALSA sequencer");
    RtMidiBackend backend(api);
    QCOMPARE(backend.apiName(), api);

    {
        MessageCapture capture;
        // As the watcher does, twice a second: a lasting fault is logged once per list.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(listMidiInDevices(backend).isEmpty());
            QVERIFY(listMidiOutDevices(backend).isEmpty());
        }
        QVERIFY(capture.lines(QtWarningMsg).size() <= 2);
    }

    MidiInPort in(backend);
    MidiOutPort out(backend);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^midiInOpen error .+"));
    QVERIFY(!in.open(0, [](const QByteArray&) {}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^midiOutOpen error .+"));
    QVERIFY(!out.open(0));
    QVERIFY(!out.sendLong("\xF0\xF7", 2));
}

void tst_RtMidiBackend::autoFallsBackToJackWithoutSequencer()
{
    if (m_hasSequencer)
        QSKIP("this machine has an ALSA sequencer");
    QCOMPARE(RtMidiBackend("auto").apiName(), QString("jack"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Midi/Api .*unknown"));
    QCOMPARE(RtMidiBackend("winmm").apiName(), QString("jack"));
}

QTEST_GUILESS_MAIN(tst_RtMidiBackend)
#include "tst_RtMidiBackend.moc"
