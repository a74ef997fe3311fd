/*
 * Runs the application's JACK MIDI backend against a real JACK server and a simulated controller,
 * and checks how many JACK clients the backend occupies and which ports it lists. Server,
 * simulator and a probe client start once and serve all three tests, while each test builds its
 * own backend and ports. A version request sent through the output must come back as a reply on
 * every open input, which proves that the ports really carry data.
 */
#include "app/AppSettings.h"
#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "midi/RtMidiBackend.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QtTest>
#include <jack/jack.h>

namespace {

const QString kController = QStringLiteral("Kalvor Quintrel M70");
// The explicit length is needed because the message contains zero bytes, at which a constructor
// without a length would stop.
const QByteArray kVersionRequest("\xF0\x04\x00\x00\x00\x20\x6F\xF7", 8);
// Bytes 5 to 7 hold 3, 1 and 4, matching the "3.1.4" given to the simulator in initTestCase();
// change both together.
const QByteArray kVersionReply("\xF0\x04\x00\x00\x00\x03\x01\x04\xF7", 9);
const int kTimeoutMs = Waits::midiAnswerMs;

// What one input received, on the test's own thread.
struct Received
{
    QList<QByteArray> messages;
    MidiInPort::Receiver receiver()
    {
        // The closure keeps a pointer to this object, so messages reach this instance and not a
        // copy of it.
        return [this](const QByteArray& message) {
            messages << message;
        };
    }
    bool hasVersionReply() const { return messages.contains(kVersionReply); }
};

} // namespace

/// The RtMidi backend on a real JACK server against quintrel-sim: the ports go on the clients
/// that list the ports, a further port at the same time gets a client of its own, and the
/// backend's own ports never show in the lists.
class tst_RtMidiBackendOnJack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void portsOpenOnTheListingClients();
    void aSecondInputAtOnceHasItsOwnClient();
    void ownPortsStayOutOfTheLists();

private:
    int ownClients() const;
    bool openController(RtMidiBackend& backend, MidiInPort& in, Received& received);

    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    jack_client_t* m_probe = nullptr;
};

void tst_RtMidiBackendOnJack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    // The server has to run before the simulator and the probe, since both are its clients.
    QVERIFY(m_jack.start());
    QVERIFY(m_sim.start({"--version", "3.1.4"}));
    // JackNoStartServer makes the call fail when no server is running instead of launching another
    // one, so the probe cannot count clients on the wrong server.
    m_probe = jack_client_open("tst probe", JackNoStartServer, nullptr);
    QVERIFY(m_probe);
}

void tst_RtMidiBackendOnJack::cleanupTestCase()
{
    // The probe is still null if initTestCase() stopped early. It is closed while its server is
    // still running.
    if (m_probe)
        jack_client_close(m_probe);
    m_sim.stop();
    m_jack.stop();
}

// JACK names a client that asks for a name in use "<name>-01", "<name>-02" and so on.
int tst_RtMidiBackendOnJack::ownClients() const
{
    int clients = 0;
    for (int i = 0; i < 10; ++i) {
        // Index 0 tries the plain name and 1 to 9 try the suffixes "-01" to "-09", the number
        // being padded to two digits. More than ten clients would therefore not be counted.
        const QString name =
            i == 0 ? RtMidiBackend::ownClientName()
                   : QString("%1-%2").arg(RtMidiBackend::ownClientName()).arg(i, 2, 10, QChar('0'));
        // A null result means that no client has this name. Any string returned belongs to the
        // caller and must go back through jack_free().
        char* uuid = jack_get_uuid_for_client_name(m_probe, name.toUtf8().constData());
        if (uuid)
            ++clients;
        jack_free(uuid);
    }
    return clients;
}

bool tst_RtMidiBackendOnJack::openController(RtMidiBackend& backend, MidiInPort& in,
                                             Received& received)
{
    // Looks the controller up by name in a fresh list, because the port number is only the map
    // key; -1 stands for a controller that is not listed.
    return in.open(listMidiInDevices(backend).key(kController, -1), received.receiver(),
                   kController);
}

void tst_RtMidiBackendOnJack::portsOpenOnTheListingClients()
{
    RtMidiBackend backend("jack");
    // Taken after the backend exists but before any port opens, so a later difference can only
    // come from opening ports.
    const int listing = ownClients();
    MidiInPort in(backend);
    MidiOutPort out(backend);
    Received received;

    QVERIFY(openController(backend, in, received));
    QVERIFY(out.open(listMidiOutDevices(backend).key(kController, -1), kController));
    QVERIFY(out.sendLong(kVersionRequest.constData(), kVersionRequest.size()));

    QTRY_VERIFY_WITH_TIMEOUT(received.hasVersionReply(), kTimeoutMs);
    // The cycle counter and the two listing clients, which now carry the ports as well.
    QCOMPARE(listing, 3);
    QCOMPARE(ownClients(), listing);
}

void tst_RtMidiBackendOnJack::aSecondInputAtOnceHasItsOwnClient()
{
    RtMidiBackend backend("jack");
    const int listing = ownClients();
    MidiInPort first(backend);
    MidiInPort second(backend);
    MidiOutPort out(backend);
    Received toFirst;
    Received toSecond;
    QVERIFY(openController(backend, first, toFirst));
    QVERIFY(openController(backend, second, toSecond));
    QVERIFY(out.open(listMidiOutDevices(backend).key(kController, -1), kController));

    QVERIFY(out.sendLong(kVersionRequest.constData(), kVersionRequest.size()));
    QTRY_VERIFY_WITH_TIMEOUT(toFirst.hasVersionReply() && toSecond.hasVersionReply(), kTimeoutMs);
    // The first input uses the listing client's port, so only the second one adds a client: with 3
    // clients before, there are 4 now.
    QCOMPARE(ownClients(), listing + 1);

    // The listing client's port is free again once the first input closes.
    first.close();
    const int firstHad = toFirst.messages.size();
    MidiInPort third(backend);
    Received toThird;
    // Drops the reply to the first request; otherwise the wait below would be met by it without a
    // new message arriving.
    toSecond.messages.clear();
    QVERIFY(openController(backend, third, toThird));
    QVERIFY(out.sendLong(kVersionRequest.constData(), kVersionRequest.size()));
    QTRY_VERIFY_WITH_TIMEOUT(toThird.hasVersionReply() && toSecond.hasVersionReply(), kTimeoutMs);
    // The third input takes over the port that the first gave up, so the count stays where it was.
    QCOMPARE(ownClients(), listing + 1);
    // A closed input must not receive the second reply, so its message count has to stand still.
    QCOMPARE(toFirst.messages.size(), firstHad);
}

void tst_RtMidiBackendOnJack::ownPortsStayOutOfTheLists()
{
    RtMidiBackend backend("jack");
    const QMap<int, QString> inputs = listMidiInDevices(backend);
    const QMap<int, QString> outputs = listMidiOutDevices(backend);
    QVERIFY(inputs.values().contains(kController));
    MidiInPort first(backend);
    MidiInPort second(backend);
    MidiOutPort out(backend);
    Received received;

    QVERIFY(openController(backend, first, received));
    QVERIFY(openController(backend, second, received));
    QVERIFY(out.open(outputs.key(kController, -1), kController));

    // Comparing whole maps checks the port numbers as well as the names, so opening ports must not
    // renumber the entries either.
    QCOMPARE(listMidiInDevices(backend), inputs);
    QCOMPARE(listMidiOutDevices(backend), outputs);
}

QTEST_GUILESS_MAIN(tst_RtMidiBackendOnJack)
#include "tst_RtMidiBackendOnJack.moc"
