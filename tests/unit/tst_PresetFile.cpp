/*
 * Checks how a preset travels between DataManagement's 1008-byte image and a 1010-byte record on
 * disk. PresetFile builds, writes and reads the record, and loadPresetData takes it back into the
 * image. Record bytes 10 to 1009 land in image bytes 7 to 1006, an offset most of the comparisons
 * rest on. The failure tests use two scope guards, one limiting file size and one making a folder
 * read-only, to force a write to stop half way or to go straight into the existing file. Each test
 * starts from the default preset and an empty temporary folder.
 */
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes that differ from their neighbours, so that a shifted or truncated copy shows: 5, 18, 31
// and so on, repeating only after 128 bytes. The mask keeps them at 127 or below.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + 5) & 0x7F);
    return bytes;
}

/// Limits the size of files this process may write, so that a write fails half way for
/// every user (root included), as on a full disk. A write beyond the limit fails with
/// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Must come before the limit is lowered: the default action of SIGXFSZ ends the process,
        // whereas an ignored signal lets the write return an error.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is lifted first, while the signal is still ignored; then the earlier handler
        // comes back.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

/// Makes a folder read-only while it lives, for this thread and every user, root included:
/// root writes into any folder through CAP_DAC_OVERRIDE, which is taken out of the thread's
/// effective set (and put back after). Capabilities belong to a thread, and the test saves
/// on its own.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path)
    {
        if (geteuid() == 0 && syscall(SYS_capget, &m_header, m_saved) == 0) {
            __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
            // The first of the two words holds capabilities 0 to 31, this one included. The
            // permitted set is left alone, which is what allows the destructor to make the
            // capability effective again.
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_reduced = syscall(SYS_capset, &m_header, reduced) == 0;
        }
        QFile::setPermissions(m_path, ReadAndEnter);
        // Tries the folder instead of trusting the calls above, whose results may not tell the
        // whole story, for instance on a file system that ignores permissions.
        QFile probe(QDir(m_path).filePath("probe"));
        m_effective = !probe.open(QIODevice::WriteOnly);
    }
    ~ReadOnlyFolder()
    {
        if (m_reduced)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_path, ReadAndEnter | QFile::WriteOwner | QFile::WriteUser);
    }
    /// False when this process can still create files in the folder.
    bool isEffective() const { return m_effective; }

private:
    static constexpr QFile::Permissions ReadAndEnter{QFile::ReadOwner | QFile::ExeOwner |
                                                     QFile::ReadUser | QFile::ExeUser};
    QString m_path;
    // A pid of 0 means the calling thread. Version 3 of the header goes with two data structs,
    // hence the arrays of two.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
    bool m_effective = false;
};

// Gives 0 when stat fails. A file replaced by renaming another over it gets a different number,
// while one rewritten in place keeps its own.
ino_t inodeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class tst_PresetFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void defaultRecordMatchesGolden();
    void roundTripRestoresSettings();
    void readFile_data();
    void readFile();
    void shortRecordLoadsAsZero();
    void readFailureLeavesRecord();
    void failedWriteReportsReason_data();
    void failedWriteReportsReason();
    void failedWriteKeepsOldFile();
    void savesInPlaceWithoutTemporaryFile_data();
    void savesInPlaceWithoutTemporaryFile();
    void failedInPlaceWriteReportsReason();

private:
    QScopedPointer<DataManagement> m_data;
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_PresetFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before each test function and each data row. Resetting m_dir deletes the previous folder
// with its contents, so no row sees files of another.
void tst_PresetFile::init()
{
    m_data.reset(new DataManagement);
    m_data->initDefaultData();
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_PresetFile::defaultRecordMatchesGolden()
{
    const QByteArray golden = readAll(TestPaths::dataDir() + "/default-preset.stm");
    // Also catches a golden file that could not be opened, since readAll then returns an empty
    // array.
    QCOMPARE(golden.size(), 1010);
    // Ten bytes of tag, then the first nine settings, ending with pad 1's colour. A damaged golden
    // file is told apart here from a wrong record below.
    QCOMPARE(golden.left(19).toHex(' '),
             QByteArray::fromHex("56312E302E300000E703027F002401005A0000").toHex(' '));

    QCOMPARE(PresetFile::buildRecord(m_data->imageData()).toHex(' '), golden.toHex(' '));

    // Raw bytes: knob 9's number 10 is 0A and must not become a line break pair.
    const QString path = m_dir->filePath("default.stm");
    QString reason;
    QVERIFY2(PresetFile::write(path, m_data->imageData(), &reason), qPrintable(reason));
    QCOMPARE(readAll(path).toHex(' '), golden.toHex(' '));
}

void tst_PresetFile::roundTripRestoresSettings()
{
    m_data->setPadBatch(2, "cc", true, "padData", 90);
    m_data->setPadBatchColor(3, "#FF7900");
    m_data->setBQMInfo(9, "bqmMsbMax", 3);
    m_data->setClipperInfo(15, "clipperAtChannel2", 16);
    m_data->setWalkingBeltInfo(1, "wbtype", 1);
    m_data->setWalkingSequencer("SeqTempo", 187);
    m_data->setPadInfo(63, "padMode", 200); // a byte above 127 survives as well
    const QByteArray saved = m_data->imageData();

    const QString path = m_dir->filePath("changed.stm");
    QString reason;
    QVERIFY2(PresetFile::write(path, saved, &reason), qPrintable(reason));

    // Back to the defaults, so that the changed settings can only return through the file.
    m_data->initDefaultData();
    QByteArray record;
    QVERIFY(PresetFile::read(path, &record, &reason));
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    m_data->loadPresetData(record);

    QCOMPARE(updated.count(), 1);
    // Compares just the part a record carries. The seven bytes before it and the one after are not
    // restored but set to 0 by the load, as the next two checks show.
    QCOMPARE(m_data->imageData().mid(7, 1000).toHex(' '), saved.mid(7, 1000).toHex(' '));
    QCOMPARE(m_data->imageData().left(7), QByteArray(7, '\0'));
    QCOMPARE(m_data->imageData().at(1007), '\0');
    // Batch 3 includes pad index 32. Each channel of #FF7900 is halved to fit 7 bits: 255 gives
    // 127, 121 gives 60, 0 stays 0.
    QCOMPARE(m_data->padBaseColor(32), (DataManagement::Color{127, 60, 0}));
}

void tst_PresetFile::readFile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("5 bytes") << 5;
    QTest::newRow("exact") << 1010;
    QTest::newRow("2000 bytes") << 2000;
}

void tst_PresetFile::readFile()
{
    QFETCH(int, size);
    const QString path = m_dir->filePath("file.stm");
    const QByteArray content = pattern(size);
    QVERIFY(writeAll(path, content));

    QByteArray record;
    QString reason;
    int fileBytes = -1;
    QVERIFY(PresetFile::read(path, &record, &reason, &fileBytes));
    // fileBytes counts what came from the file before padding, and stops at the record's size: 5
    // for the 5-byte file, 1010 for the one of 2000. An empty file is a successful read of 0
    // bytes.
    QCOMPARE(fileBytes, std::min(size, 1010));
    QByteArray expected = content.left(1010);
    expected.append(QByteArray(1010 - expected.size(), '\0'));
    QCOMPARE(record.toHex(' '), expected.toHex(' '));

    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    m_data->loadPresetData(record);
    QCOMPARE(updated.count(), 1);
    // The pattern starts with 5, not with a preset's tag, and still loads: neither read nor
    // loadPresetData refuses it. Refusing contents is tested with PresetSession.
    QCOMPARE(m_data->imageData().mid(7, 1000), expected.mid(10, 1000));
}

void tst_PresetFile::shortRecordLoadsAsZero()
{
    // A record handed over directly, shorter than 1010 bytes: the missing settings are 0.
    const QByteArray record = pattern(500);
    m_data->loadPresetData(record);
    QByteArray expected(1008, '\0');
    // 500 bytes less the 10 of the tag leave 490 settings, which fill image bytes 7 to 496; the
    // rest stays 0.
    expected.replace(7, 490, record.mid(10));
    QCOMPARE(m_data->imageData().toHex(' '), expected.toHex(' '));
    // Record byte 14 is image byte 11, the first pad's channel. The pattern puts 59 there, and it
    // comes through without being cut to 16.
    QCOMPARE(m_data->getPadInfo(0).value("padCh").toInt(), int(record.at(14)));
    QCOMPARE(m_data->getWalkingBeltInfo(0).value("wbCh").toInt(), 0);

    // Shorter than the tag, so it holds no setting at all, and what the previous load left must be
    // cleared as well.
    m_data->loadPresetData(QByteArray(5, 'x'));
    QCOMPARE(m_data->imageData(), QByteArray(1008, '\0'));
    // A stored colour of 0, 0, 0 is reported as the base colour 127, 127, 127.
    QCOMPARE(m_data->padBaseColor(0), (DataManagement::Color{127, 127, 127}));
}

void tst_PresetFile::readFailureLeavesRecord()
{
    QByteArray record("untouched");
    QString reason;
    QVERIFY(!PresetFile::read(m_dir->filePath("missing.stm"), &record, &reason));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(record, QByteArray("untouched"));

    reason.clear();
    QVERIFY(!PresetFile::read(m_dir->path(), &record, &reason)); // a directory
    QVERIFY(!reason.isEmpty());
    QCOMPARE(record, QByteArray("untouched"));
}

void tst_PresetFile::failedWriteReportsReason_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder missing") << "no/such/folder/preset.stm";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("empty name") << "";
}

void tst_PresetFile::failedWriteReportsReason()
{
    QFETCH(QString, relativePath);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    // The empty name is passed as an empty path; joined to the temporary folder it would name that
    // folder instead.
    const QString path = relativePath.isEmpty() ? QString() : m_dir->filePath(relativePath);
    QString reason;
    QVERIFY(!PresetFile::write(path, m_data->imageData(), &reason));
    QVERIFY(!reason.isEmpty());
    // A failed write leaves neither a partial file nor newly made parent folders behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"folder"});
    QVERIFY(QFileInfo(m_dir->filePath("folder")).isDir());
}

void tst_PresetFile::failedWriteKeepsOldFile()
{
    const QString path = m_dir->filePath("preset.stm");
    const QByteArray old = pattern(1010).replace(0, 6, "OLD!!!");
    QVERIFY(writeAll(path, old));

    QString reason;
    // Starts as the opposite of the expected result, so the check below depends on the call having
    // set it.
    bool written = true;
    {
        FileSizeLimit limit(500); // the record is 1010 bytes: the write fails half way
        QVERIFY(limit.isActive());
        written = PresetFile::write(path, m_data->imageData(), &reason);
    }
    QVERIFY(!written);
    QVERIFY(!reason.isEmpty());
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"preset.stm"});
}

void tst_PresetFile::savesInPlaceWithoutTemporaryFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnlyFolder");
    // Creating or renaming an entry needs write permission on the folder, but rewriting an
    // existing file needs it only on the file. That is why this save can still succeed. In the
    // other row the name has 251 + 4 = 255 characters, and 7 more would make 262.
    QTest::newRow("read-only folder") << "preset.stm" << true;
    // The temporary name adds 7 characters to the preset's: past the longest name a folder
    // entry may have.
    QTest::newRow("name leaves no room for a temporary name")
        << QString(251, 'p') + ".stm" << false;
}

void tst_PresetFile::savesInPlaceWithoutTemporaryFile()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnlyFolder);
    const QDir dir(m_dir->path());
    const QString path = dir.filePath(name);
    QVERIFY(writeAll(path, pattern(1010)));
    const ino_t inode = inodeOf(path);
    m_data->setPadBatch(1, "pc", false, "padData", 20);

    QString reason;
    bool written = false;
    if (readOnlyFolder) {
        // The guard lives only for the write. Leaving the block, also through QSKIP, gives the
        // folder its permissions back before its entries are checked or it is deleted.
        ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.isEffective())
            QSKIP("this process can create files in a read-only folder");
        written = PresetFile::write(path, m_data->imageData(), &reason);
    } else {
        written = PresetFile::write(path, m_data->imageData(), &reason);
    }
    QVERIFY2(written, qPrintable(reason));
    QCOMPARE(readAll(path).toHex(' '), PresetFile::buildRecord(m_data->imageData()).toHex(' '));
    // The same inode shows that the bytes went into the existing file and no other file took its
    // place.
    QCOMPARE(inodeOf(path), inode);
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
}

// Combines both guards: the folder rules out a temporary file, and the size limit then stops the
// write into the preset itself after 500 of 1010 bytes. Only the result and the reason are
// checked, so unlike failedWriteKeepsOldFile it makes no promise about the old contents.
void tst_PresetFile::failedInPlaceWriteReportsReason()
{
    const QString path = m_dir->filePath("preset.stm");
    QVERIFY(writeAll(path, pattern(1010)));
    QString reason;
    bool written = true;
    {
        ReadOnlyFolder readOnly(m_dir->path());
        if (!readOnly.isEffective())
            QSKIP("this process can create files in a read-only folder");
        FileSizeLimit limit(500);
        QVERIFY(limit.isActive());
        written = PresetFile::write(path, m_data->imageData(), &reason);
    }
    QVERIFY(!written);
    QVERIFY(!reason.isEmpty());
}

QTEST_GUILESS_MAIN(tst_PresetFile)
#include "tst_PresetFile.moc"
