#pragma once

#include <QObject>

/// The channel on which a firmware update reports its progress and outcome to the scene.
class FirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit FirmwareUpdate(QObject* parent = nullptr);

signals:
    void transmitProgress(int value);
    void transStatus(bool isSuccess);
};
