#include "app/DemoRig.h"
#include "app/JackServerProcess.h"
#include "support/JackServer.h"

#include <QtTest>
#include <rtmidi/RtMidi.h>

namespace {

// The controller's ports as the editor would find them (input side of an RtMidi output).
bool controllerListed()
{
    try {
        RtMidiOut out(RtMidi::UNIX_JACK, "demo-test");
        for (unsigned i = 0; i < out.getPortCount(); ++i) {
            if (out.getPortName(i) == "Kalvor Quintrel M70:in")
                return true;
        }
    } catch (const RtMidiError& error) {
        qWarning() << "RtMidi:" << error.what();
    }
    return false;
}

} // namespace

class tst_DemoRig : public QObject
{
    Q_OBJECT
private slots:
    void startsPrivateServerWhenNoneRuns();
    void usesRunningServer();
};

void tst_DemoRig::startsPrivateServerWhenNoneRuns()
{
    const QByteArray absent =
        "quintrel-absent-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("JACK_DEFAULT_SERVER", absent);
    qunsetenv("QUINTREL_MIDI_API");

    DemoRig demo;
    QVERIFY(demo.start());
    const QByteArray privateServer = qgetenv("JACK_DEFAULT_SERVER");
    QVERIFY(privateServer != absent);
    QCOMPARE(qgetenv("QUINTREL_MIDI_API"), QByteArray("jack"));
    QVERIFY(controllerListed());

    demo.stop();
    QVERIFY(!JackServerProcess::isServerRunning(QString::fromLocal8Bit(privateServer)));
}

void tst_DemoRig::usesRunningServer()
{
    JackServer jack;
    QVERIFY(jack.start());
    {
        DemoRig demo;
        QVERIFY(demo.start());
        QCOMPARE(qgetenv("JACK_DEFAULT_SERVER"), jack.name().toLocal8Bit());
        QVERIFY(controllerListed());
    }
    // The rig stopped its simulator and left the server it did not start.
    QVERIFY(JackServerProcess::isServerRunning(jack.name()));
    QVERIFY(!controllerListed());
}

QTEST_GUILESS_MAIN(tst_DemoRig)
#include "tst_DemoRig.moc"
