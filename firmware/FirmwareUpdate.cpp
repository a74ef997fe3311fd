#include "firmware/FirmwareUpdate.h"

FirmwareUpdate::FirmwareUpdate(QObject* parent) : QObject(parent) {}

void FirmwareUpdate::transmitStatus(YmodemFileTransmit::Status status)
{
    switch (status) {
    case YmodemFileTransmit::StatusEstablish:
    case YmodemFileTransmit::StatusTransmit:
        return;
    case YmodemFileTransmit::StatusFinish:
        emit transStatus(true);
        return;
    default:
        emit transStatus(false);
        return;
    }
}
