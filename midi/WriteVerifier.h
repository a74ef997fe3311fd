#pragma once

#include "model/SettingsDiff.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

/// Checks that a configuration write stuck: given the image that was sent, it compares the
/// controller's read-back with it (pitch bend knobs alike, as the knob page and the batch fill
/// store them differently) and reports the result once, or that no valid read-back came in
/// time. The read-back is only compared, never loaded.
///
/// Another program beside the editor (quintrel-cli) hears the same answers, and one of its
/// answers may be taken for this write's read-back. A read-back that differs is therefore read
/// once more (readAgain()) before anything is reported: only a second read that differs too
/// is a mismatch.
class WriteVerifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 2000;
    /// How many differing settings a notice names; the log names them all.
    static constexpr int kListedDifferences = 20;

    explicit WriteVerifier(QObject* parent = nullptr);

    /// Waits for the read-back of `sentImage` (1008 bytes) for kAnswerTimeoutMs; a wait still
    /// open is given up.
    void expect(const QByteArray& sentImage);
    bool isWaiting() const { return m_timer.isActive(); }
    /// Compares a configuration reply with the image sent. The same: verified. Different: the
    /// first time readAgain() and a new wait, the second time a mismatch.
    void takeReadBack(const QByteArray& reply);
    /// A read-back that was no valid configuration reply (`reason` says why): the write is
    /// reported as not verified, no valid answer, and nothing is compared.
    void refuseReadBack(const QString& reason);
    /// Gives up the wait without a report (the controller left).
    void cancel() { m_timer.stop(); }

    /// "bank B / pad 5 / note: sent 60, controller holds 62", one per difference.
    static QStringList lines(const QVector<SettingsDiff::Difference>& differences);
    /// The first kListedDifferences lines, then "and N more" when there are more.
    static QString listing(const QStringList& lines);

signals:
    void verified();
    void mismatch(const QStringList& lines);
    void noAnswer();
    /// The read-back differed: asks for the configuration once more before reporting.
    void readAgain();

private:
    void onTimeout();

    QByteArray m_sent;
    QTimer m_timer;
    // A read-back differed and the confirming read is awaited.
    bool m_confirming = false;
};
