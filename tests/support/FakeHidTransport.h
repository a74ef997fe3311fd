#pragma once

#include "firmware/HidTransport.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>

/// An HID system in memory for the tests: a list of interfaces, the reports written, and a
/// device whose answers the test chooses. Shared state, so the test keeps looking at it after
/// the transport went to a HidDevice; reached from the update's worker thread, so locked.
class FakeHidTransport : public HidTransport
{
public:
    struct Device
    {
        QList<Interface> interfaces;
        /// Per path; interfaces not listed here have 64 and 64.
        QList<QPair<QString, ReportLengths>> lengths;
        /// The answer to one written report (an empty array: none). By default the
        /// controller's: a status word, the erase accepted, nothing to data.
        std::function<QByteArray(const QByteArray&)> answer = controllerAnswer;
        /// write() returns this instead of the length from the given data report on (1 is
        /// the first); 0 keeps every write.
        int failDataReportFrom = 0;
        int failedWriteResult = -1;
        /// The given data report's write waits this long first (a stalled device).
        int stallDataReport = 0;
        int stallMs = 0;
        bool openFails = false;
        bool gone = false;

        QList<QByteArray> written;
        QList<QByteArray> pending;
        QStringList opened;
        int enumerations = 0;
        int closes = 0;
        int dataReports = 0;
    };

    static QByteArray controllerAnswer(const QByteArray& report)
    {
        if (report.size() > 1 && report.at(1) == 0x05)
            return QByteArray::fromHex("01a1b2c3d4").leftJustified(64, '\0');
        if (report.size() > 1 && report.at(1) == 0x02)
            return QByteArray::fromHex("0201").leftJustified(64, '\0');
        return {};
    }

    static Interface controllerInterface(const QString& path = QStringLiteral("/dev/hidraw7"))
    {
        return {path, 0x4B51, 0xF070, 0xFF00, 0x01};
    }

    explicit FakeHidTransport(std::shared_ptr<Device> device) : m_device(std::move(device)) {}

    QList<Interface> enumerate(quint16 vendorId, quint16 productId) override
    {
        QMutexLocker lock(&m_mutex);
        ++m_device->enumerations;
        QList<Interface> found;
        for (const Interface& interface : m_device->interfaces) {
            if (interface.vendorId == vendorId && interface.productId == productId)
                found << interface;
        }
        return found;
    }
    bool open(const QString& path) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_device->openFails)
            return false;
        m_device->opened << path;
        m_path = path;
        return true;
    }
    void close() override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_path.isEmpty())
            ++m_device->closes;
        m_path.clear();
    }
    ReportLengths reportLengths() override
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& entry : m_device->lengths) {
            if (entry.first == m_path)
                return entry.second;
        }
        return {64, 64};
    }
    int write(const uchar* data, int length) override
    {
        const QByteArray report(reinterpret_cast<const char*>(data), length);
        int stall = 0;
        {
            QMutexLocker lock(&m_mutex);
            if (m_device->gone)
                return -1;
            if (report.size() > 1 && report.at(1) == 0x03) {
                const int number = ++m_device->dataReports;
                if (m_device->failDataReportFrom > 0 && number >= m_device->failDataReportFrom)
                    return m_device->failedWriteResult;
                if (number == m_device->stallDataReport)
                    stall = m_device->stallMs;
            }
        }
        if (stall > 0)
            QThread::msleep(ulong(stall));
        QMutexLocker lock(&m_mutex);
        m_device->written << report;
        const QByteArray answer = m_device->answer(report);
        if (!answer.isEmpty())
            m_device->pending << answer;
        return length;
    }
    int read(uchar* buffer, int length, int timeoutMs) override
    {
        Q_UNUSED(timeoutMs)
        QMutexLocker lock(&m_mutex);
        if (m_device->gone)
            return -1;
        if (m_device->pending.isEmpty())
            return 0;
        const QByteArray answer = m_device->pending.takeFirst();
        const int copied = qMin(length, int(answer.size()));
        std::memcpy(buffer, answer.constData(), size_t(copied));
        return copied;
    }

    /// What the test reads while the worker may still write.
    static QList<QByteArray> writtenOf(const std::shared_ptr<Device>& device)
    {
        QMutexLocker lock(&mutex());
        return device->written;
    }

private:
    static QMutex& mutex()
    {
        static QMutex shared;
        return shared;
    }

    std::shared_ptr<Device> m_device;
    QString m_path;
    QMutex& m_mutex = mutex();
};
