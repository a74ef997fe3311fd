#include "support/JackServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDebug>

namespace {

QString uniqueServerName()
{
    static QAtomicInt counter;
    return QStringLiteral("quintrel-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

JackServer::~JackServer()
{
    stop();
}

bool JackServer::start()
{
    if (!m_server.start(uniqueServerName())) {
        qWarning().noquote() << "JackServer:" << m_server.errorText();
        return false;
    }
    qputenv("JACK_DEFAULT_SERVER", m_server.name().toLocal8Bit());
    qputenv("QUINTREL_MIDI_API", "jack");
    return true;
}

void JackServer::stop()
{
    m_server.stop();
}
