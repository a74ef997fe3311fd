/*
 * Reduces full port listings to names. These defaults still query identities through inputPorts()
 * and outputPorts(), so a backend gains speed only by overriding them.
 */
#include "midi/MidiBackend.h"

QString MidiBackend::clientNameOf(const QString& portName)
{
    const int colon = portName.indexOf(QLatin1Char(':'));
    // "synth:in:1" gives "synth"; a name without a colon is returned whole.
    return colon < 0 ? portName : portName.left(colon);
}

namespace {

QMap<int, QString> namesOf(const QMap<int, MidiBackend::Port>& ports)
{
    QMap<int, QString> names;
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        names.insert(it.key(), it.value().name);
    return names;
}

} // namespace

QMap<int, QString> MidiBackend::inputPortNames()
{
    return namesOf(inputPorts());
}

QMap<int, QString> MidiBackend::outputPortNames()
{
    return namesOf(outputPorts());
}
