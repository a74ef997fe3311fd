#include "midi/DetectionDevice.h"

DetectionDevice::DetectionDevice(QObject* parent) : QObject(parent) {}

void DetectionDevice::probeAttachedDevice() {}
