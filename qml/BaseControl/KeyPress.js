.pragma library

// Return and Enter press a focused button as Space does: a checkable one changes its state
// first, as a click would, and then reports the click.
function press(button) {
    if (button.checkable)
        button.toggle()
    button.clicked()
}

// A tab is chosen, never unchosen, by a press.
function choose(tab) {
    tab.checked = true
    tab.clicked()
}
