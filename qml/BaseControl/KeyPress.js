.pragma library

// Return and Enter press a focused button as Space does: a checkable one changes its state
// first, as a click would, and then reports the click. Keys that reach the button from a
// field inside it (a panel holds fields) are the field's: they are handed on.
function press(button, event) {
    if (!button.activeFocus) {
        event.accepted = false
        return
    }
    if (button.checkable)
        button.toggle()
    button.clicked()
}

// A tab is chosen, never unchosen, by a press.
function choose(tab, event) {
    if (!tab.activeFocus) {
        event.accepted = false
        return
    }
    tab.checked = true
    tab.clicked()
}
