// Throughput of a 300 KiB YMODEM transfer by YmodemFileTransmit over a socat pseudo-terminal
// pair into lrzsz's rb --ymodem, against the line rate of a real serial port at 115 200 baud
// 8N1 (11 520 bytes/s). A pseudo-terminal has no baud limit, so the ratio shows what the
// sender itself costs: at 0.95 or more the wire, not the program, sets the pace on a real line.
// lrzsz's own sender (sz --ymodem --1k) over the same pair is measured beside it.

#include "BenchRounds.h"
#include "firmware/YmodemFileTransmit.h"
#include "support/PtyPair.h"
#include "support/YmodemReceiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <cstdio>

namespace {

const int kFileSize = 300 * 1024;
const int kRounds = 5;
const int kTimeoutMs = 120000;
const double kLineRate = 115200.0 / 10.0; // 8 data bits, a start and a stop bit

bool writeFirmware(const QString& path)
{
    QByteArray bytes(kFileSize, '\0');
    for (int i = 0; i < kFileSize; ++i)
        bytes[i] = char((i * 31 + i / 977) & 0xFF);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool arrivedWhole(const QString& sent, const QString& received)
{
    QFile a(sent);
    QFile b(received);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

/// Seconds from the file-name block (the receiver's first C) to the last acknowledgement;
/// negative when the transfer failed.
double senderRun(const QTemporaryDir& dir, const QString& firmware, int round)
{
    const QString inbox = dir.filePath(QStringLiteral("inbox-%1").arg(round));
    QDir().mkpath(inbox);
    PtyPair pair;
    YmodemReceiver receiver;
    if (!pair.start(dir.filePath(QStringLiteral("pair-%1").arg(round))))
        return -1.0;
    YmodemFileTransmit sender;
    sender.setPortName(pair.senderPath());
    QEventLoop loop;
    QElapsedTimer timer;
    YmodemFileTransmit::Status ending = YmodemFileTransmit::StatusError;
    double seconds = -1.0;
    QObject::connect(&sender, &YmodemFileTransmit::transmitStatus, &loop,
                     [&](YmodemFileTransmit::Status status) {
                         if (status == YmodemFileTransmit::StatusEstablish) {
                             timer.start();
                         } else if (status == YmodemFileTransmit::StatusFinish) {
                             // The final status follows the last acknowledgement by the
                             // sender's 100 ms closing delay, which moves no data.
                             seconds = timer.nsecsElapsed() / 1e9 - 0.1;
                             ending = status;
                             loop.quit();
                         } else if (status != YmodemFileTransmit::StatusTransmit) {
                             ending = status;
                             loop.quit();
                         }
                     });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    if (!sender.startTransmit(firmware) || !receiver.start(pair.receiverPath(), inbox))
        return -1.0;
    loop.exec();
    receiver.waitForExit(5000);
    const QString received = QDir(inbox).filePath(QFileInfo(firmware).fileName());
    if (ending != YmodemFileTransmit::StatusFinish || !arrivedWhole(firmware, received)) {
        std::fprintf(stderr, "bench_ymodem: round %d ended in status %d\n", round, int(ending));
        return -1.0;
    }
    return seconds;
}

/// Seconds for sz --ymodem --1k as a whole process; negative when it failed.
double lrzszRun(const QTemporaryDir& dir, const QString& firmware, int round)
{
    const QString inbox = dir.filePath(QStringLiteral("sz-inbox-%1").arg(round));
    QDir().mkpath(inbox);
    PtyPair pair;
    YmodemReceiver receiver;
    if (!pair.start(dir.filePath(QStringLiteral("sz-pair-%1").arg(round))) ||
        !receiver.start(pair.receiverPath(), inbox))
        return -1.0;
    QProcess sz;
    sz.setStandardInputFile(pair.senderPath());
    sz.setStandardOutputFile(pair.senderPath());
    sz.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    sz.start(QStringLiteral("sz"), {QStringLiteral("--ymodem"), QStringLiteral("--1k"), firmware});
    if (!sz.waitForFinished(kTimeoutMs) || sz.exitCode() != 0)
        return -1.0;
    const double seconds = timer.nsecsElapsed() / 1e9;
    receiver.waitForExit(5000);
    const QString received = QDir(inbox).filePath(QFileInfo(firmware).fileName());
    return arrivedWhole(firmware, received) ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // The sender's per-transfer lines would bury the figures; warnings still show.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("firmware.bin"));
    if (!dir.isValid() || !writeFirmware(firmware)) {
        std::fprintf(stderr, "bench_ymodem: cannot write the firmware file\n");
        return 1;
    }
    for (const char* program : {"socat", "rb", "sz"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) {
            std::fprintf(stderr, "bench_ymodem: %s is not installed\n", program);
            return 1;
        }
    }
    QVector<double> sender;
    QVector<double> lrzsz;
    for (int round = 0; round < kRounds; ++round) {
        const double ours = senderRun(dir, firmware, round);
        const double theirs = lrzszRun(dir, firmware, round);
        if (ours <= 0 || theirs <= 0) {
            std::fprintf(stderr, "bench_ymodem: a transfer failed\n");
            return 1;
        }
        sender << kFileSize / ours;
        lrzsz << kFileSize / theirs;
    }
    const double ours = Bench::median(sender);
    std::printf("YMODEM, %d KiB over a socat pseudo-terminal pair into rb --ymodem, "
                "median of %d\n",
                kFileSize / 1024, kRounds);
    std::printf("  line rate, 115200 baud 8N1 (baseline):              %9.0f bytes/s\n", kLineRate);
    std::printf("  YmodemFileTransmit, first C to last acknowledgement: %9.0f bytes/s  "
                "ratio %.2f (goal at least 0.95)\n",
                ours, ours / kLineRate);
    std::printf("  lrzsz sz --ymodem --1k, whole process:               %9.0f bytes/s  "
                "ratio %.2f\n",
                Bench::median(lrzsz), Bench::median(lrzsz) / kLineRate);
    return 0;
}
