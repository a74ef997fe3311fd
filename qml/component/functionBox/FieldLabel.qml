import QtQuick 2.15
import "../../BaseControl"

// The label in front of a field of the function page. The places are tight; a longer
// translation shrinks to fit instead of running into its field.
BasicText {
    height: 14
    wrapMode: Text.NoWrap
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: 8
}
