.pragma library

// The state precedence every button shares: disabled first, then pressed (or checked,
// or selected), then hovered, then normal.
function pick(enabled, pressed, hovered, disabledValue, pressedValue, hoveredValue, normalValue) {
    if (!enabled)
        return disabledValue
    if (pressed)
        return pressedValue
    if (hovered)
        return hoveredValue
    return normalValue
}
