#include "i18n/Trans.h"

Trans::Trans(QQmlApplicationEngine* engine, QObject* parent) : QObject(parent), m_engine(engine) {}
