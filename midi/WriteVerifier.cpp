/*
 * Runs the check of one configuration write as a small state machine whose state is the running
 * timer and m_confirming. expect() stores the image and opens the wait; takeReadBack(),
 * refuseReadBack() or the timeout closes it with a signal, except that a first difference opens
 * one more wait. Replies that come while no wait is open are ignored.
 */
#include "midi/WriteVerifier.h"

#include <QCoreApplication>
#include <QDebug>

WriteVerifier::WriteVerifier(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kAnswerTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &WriteVerifier::onTimeout);
}

void WriteVerifier::expect(const QByteArray& sentImage)
{
    m_sent = sentImage;
    // A new write begins with its own first read, even if the previous check was given up while
    // confirming.
    m_confirming = false;
    m_timer.start();
}

void WriteVerifier::takeReadBack(const QByteArray& reply)
{
    if (!isWaiting())
        return;
    // Stopped before a signal goes out, so that a slot may call expect() for the next write and
    // keep its new wait.
    m_timer.stop();
    const QVector<SettingsDiff::Difference> differences = SettingsDiff::compare(m_sent, reply);
    if (differences.isEmpty()) {
        qInfo() << "configuration write verified: the controller holds what was sent";
        emit verified();
        return;
    }
    const QStringList found = lines(differences);
    if (!m_confirming) {
        // Flag and timer are set before readAgain() is emitted, so an answer arriving during the
        // signal already counts as the second read.
        m_confirming = true;
        m_timer.start();
        qInfo() << "configuration read-back differs in" << found.size()
                << "settings; reading once more before reporting";
        emit readAgain();
        return;
    }
    qWarning().noquote() << "configuration write did not stick in" << found.size()
                         << "settings:\n  " + found.join(QStringLiteral("\n  "));
    emit mismatch(found);
}

void WriteVerifier::refuseReadBack(const QString& reason)
{
    if (!isWaiting())
        return;
    m_timer.stop();
    qWarning().noquote() << "configuration write not verified: no valid answer, the read-back"
                         << reason;
    emit noAnswer();
}

void WriteVerifier::onTimeout()
{
    qWarning() << "configuration write not verified: no read-back within" << kAnswerTimeoutMs
               << "ms";
    emit noAnswer();
}

QStringList WriteVerifier::lines(const QVector<SettingsDiff::Difference>& differences)
{
    QStringList result;
    for (const SettingsDiff::Difference& difference : differences)
        result << QCoreApplication::translate("WriteVerifier", "%1: sent %2, controller holds %3")
                      .arg(difference.setting->name)
                      .arg(difference.before)
                      .arg(difference.after);
    return result;
}

QString WriteVerifier::listing(const QStringList& lines)
{
    // Of 23 lines, 20 are kept and the last line shown reads "and 3 more".
    QStringList shown = lines.mid(0, kListedDifferences);
    const int more = lines.size() - shown.size();
    if (more > 0)
        shown << QCoreApplication::translate("WriteVerifier", "and %1 more").arg(more);
    return shown.join(QLatin1Char('\n'));
}
