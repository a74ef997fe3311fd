#include "app/AppSettings.h"
#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/RtMidiBackend.h"
#include "support/JackServer.h"
#include "support/MessageCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral("tst sysex source");
const int kTimeoutMs = 60000;

// Resident size of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// A JACK client that sends one system-exclusive message of `total` bytes, as much of it in
// each cycle as the port takes, its end byte F7 last: for most of the time an unfinished
// message. Nothing of it is held in memory here.
class LongSysExSource
{
public:
    explicit LongSysExSource(std::size_t total) : m_total(total) {}
    ~LongSysExSource()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool open()
    {
        m_client = jack_client_open(kSource.toUtf8().constData(), JackNoStartServer, nullptr);
        if (!m_client)
            return false;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        return m_port &&
               jack_set_process_callback(m_client, &LongSysExSource::process, this) == 0 &&
               jack_activate(m_client) == 0;
    }
    void start() { m_started.store(true); }
    bool done() const { return m_sent.load() == m_total; }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        static_cast<LongSysExSource*>(self)->fill(frames);
        return 0;
    }
    void fill(jack_nframes_t frames)
    {
        void* buffer = jack_port_get_buffer(m_port, frames);
        jack_midi_clear_buffer(buffer);
        const std::size_t sent = m_sent.load();
        if (!m_started.load() || sent == m_total)
            return;
        const std::size_t chunk = std::min(m_total - sent, jack_midi_max_event_size(buffer));
        jack_midi_data_t* bytes = jack_midi_event_reserve(buffer, 0, chunk);
        if (!bytes)
            return;
        std::fill(bytes, bytes + chunk, 0x11);
        if (sent == 0)
            bytes[0] = 0xF0;
        if (sent + chunk == m_total)
            bytes[chunk - 1] = 0xF7;
        m_sent.store(sent + chunk);
    }

    std::size_t m_total;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::atomic<bool> m_started{false};
    std::atomic<std::size_t> m_sent{0};
};

} // namespace

/// A system-exclusive message without end on a real JACK server: RtMidi gathers it whole, the
/// input drops it once it ends, and the memory it took is given back.
class tst_LongSysExOnJack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void memoryOfALongMessageIsGivenBack();

private:
    QTemporaryDir m_dir;
    JackServer m_jack;
};

void tst_LongSysExOnJack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    QVERIFY(m_jack.start());
}

void tst_LongSysExOnJack::cleanupTestCase()
{
    m_jack.stop();
}

void tst_LongSysExOnJack::memoryOfALongMessageIsGivenBack()
{
    const std::size_t total = 12 * 1024 * 1024;
    LongSysExSource source(total);
    QVERIFY(source.open());
    RtMidiBackend backend("jack");
    MidiInPort in(backend);
    QList<QByteArray> messages;
    QVERIFY(in.open(
        listMidiInDevices(backend).key(kSource, -1),
        [&messages](const QByteArray& message) { messages << message; }, kSource));
    // Let the connection take effect before the first byte.
    QTest::qWait(200);
    const qint64 before = residentBytes();
    MessageCapture capture;

    source.start();
    QTRY_VERIFY_WITH_TIMEOUT(source.done(), kTimeoutMs);
    const QString dropped =
        QStringLiteral("MIDI input: dropped a system-exclusive message of %1 bytes, longer than "
                       "the 1008 bytes the controller sends at most")
            .arg(total);
    QTRY_VERIFY_WITH_TIMEOUT(capture.lines(QtWarningMsg).contains(dropped), 5000);

    QVERIFY(messages.isEmpty());
    const qint64 grown = residentBytes() - before;
    // RtMidi's buffer held the whole message; once it ended, that memory is gone again. A kept
    // buffer would hold all 12 MiB; the margin is for what the process's threads and JACK's
    // client take meanwhile on a busy machine (up to 4 MB seen).
    QVERIFY2(grown < qint64(total / 2),
             qPrintable(QStringLiteral("the resident size grew by %1 bytes").arg(grown)));
}

QTEST_GUILESS_MAIN(tst_LongSysExOnJack)
#include "tst_LongSysExOnJack.moc"
