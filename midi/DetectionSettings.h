#pragma once

#include <QStringList>
#include <QtGlobal>

/// What DetectionDevice takes from the settings, handed in by whoever builds it (the editor
/// from its settings file).
struct DetectionSettings
{
    /// Identity texts of the controller's MIDI function, "VID_XXXX&PID_XXXX" each.
    QStringList controllerIds;
    /// Whether the update-mode identity is a well-formed VID_XXXX&PID_XXXX, and its IDs.
    bool updateModeIdKnown = false;
    quint16 updateModeVendorId = 0;
    quint16 updateModeProductId = 0;
};
