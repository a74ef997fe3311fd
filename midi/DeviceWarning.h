#pragma once

/// Tells the user that the controller's ports cannot be opened. Behind an interface so that the
/// exchange never waits for the user and tests can see the warning without a dialog.
class DeviceWarning
{
public:
    virtual ~DeviceWarning() = default;
    /// Shows "The current device is occupied" and returns at once.
    virtual void showDeviceOccupied() = 0;
};
