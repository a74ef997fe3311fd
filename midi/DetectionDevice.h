#pragma once

#include <QObject>
#include <QString>

/// Notices the controller being plugged in and out.
class DetectionDevice : public QObject
{
    Q_OBJECT
public:
    explicit DetectionDevice(QObject* parent = nullptr);

    /// Reports a controller that is already attached, as an arrival.
    void probeAttachedDevice();

signals:
    void s_devTypeAndState(QString devType, bool isDevArrival);
};
