/*
 * Passes the serial sender's progress on unchanged and folds its detailed status into one signal
 * that says success or failure.
 */
#include "firmware/FirmwareUpdate.h"

#include <QSerialPort>

FirmwareUpdate::FirmwareUpdate(QObject* parent)
    : QObject(parent), m_port(new QSerialPort), m_fileTransmit(new YmodemFileTransmit)
{
    connect(m_fileTransmit, &YmodemFileTransmit::transmitProgress, this,
            &FirmwareUpdate::transmitProgress);
    connect(m_fileTransmit, &YmodemFileTransmit::transmitStatus, this,
            &FirmwareUpdate::transmitStatus);
}

FirmwareUpdate::~FirmwareUpdate()
{
    // Neither object was given a parent, so Qt's child cleanup does not reach them and they are
    // deleted by hand.
    delete m_fileTransmit;
    delete m_port;
}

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
