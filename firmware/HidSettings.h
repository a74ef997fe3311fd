#pragma once

#include <QString>
#include <QtGlobal>

/// What the HID update takes from the settings, handed in by whoever builds it.
struct HidSettings
{
    /// "hidapi" or "sim:<socket path>".
    QString backend;
    /// The update-mode identity as written, "VID_XXXX&PID_XXXX", for the log.
    QString updateModeId;
    /// Whether updateModeId is well formed, and its IDs.
    bool updateModeIdKnown = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
};
