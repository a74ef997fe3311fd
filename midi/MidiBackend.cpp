#include "midi/MidiBackend.h"

QString MidiBackend::clientNameOf(const QString& portName)
{
    const int colon = portName.indexOf(QLatin1Char(':'));
    return colon < 0 ? portName : portName.left(colon);
}
