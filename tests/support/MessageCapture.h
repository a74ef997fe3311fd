#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// Collects the Qt messages written while it lives, instead of printing them, so that a
/// test can compare the exact lines. One capture at a time; the previous handler comes back
/// when it is destroyed.
class MessageCapture
{
public:
    MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handle))
    {
        current() = this;
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    /// The texts of the captured messages of @p type, in the order they were written.
    QStringList lines(QtMsgType type = QtDebugMsg) const
    {
        QStringList result;
        for (const auto& message : m_messages) {
            if (message.first == type)
                result << message.second;
        }
        return result;
    }
    void clear() { m_messages.clear(); }

private:
    static MessageCapture*& current()
    {
        static MessageCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (current())
            current()->m_messages.append({type, text});
    }

    QtMessageHandler m_previous;
    QList<QPair<QtMsgType, QString>> m_messages;
};
