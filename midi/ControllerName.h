#pragma once

#include <QString>

/// The controller's device name: the client name its MIDI ports carry. The editor and
/// quintrel-cli match it exactly; it lives here, QtCore only, so that a program without a
/// scene can use it without linking the editor's exchange.
namespace ControllerName {

inline QString text()
{
    return QStringLiteral("Kalvor Quintrel M70");
}

} // namespace ControllerName
