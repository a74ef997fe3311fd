#include "firmware/MyFtp.h"

MyFtp::MyFtp(QObject* parent) : QObject(parent) {}

void MyFtp::setCurrentVersion(const QString& version)
{
    m_currentVersion = version;
}
