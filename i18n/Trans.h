#pragma once

#include <QObject>

class QQmlApplicationEngine;

/// The interface language: the installed translation and the remembered choice.
class Trans : public QObject
{
    Q_OBJECT
public:
    Trans(QQmlApplicationEngine* engine, QObject* parent = nullptr);

private:
    QQmlApplicationEngine* m_engine;
};
