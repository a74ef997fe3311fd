pragma Singleton
import QtQuick 2.15

// The scene's style: fonts, colours and corner radii every page relies on.
QtObject {
    // "微软雅黑" where it is installed; elsewhere the first installed family that carries
    // Chinese glyphs, so that Chinese texts never show as boxes.
    readonly property string fontFamily: firstInstalledFamily([
        "微软雅黑", "Microsoft YaHei", "Noto Sans CJK SC", "Source Han Sans SC",
        "Noto Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback"
    ])
    readonly property int fontSizeLevel2: 12
    readonly property int fontSizeLevel3: 8

    readonly property color colorElement: "#5e17cc"
    readonly property color colorInput: "#FFFFFF"
    readonly property color colorInputDisable: "#E5E5E5"
    readonly property color colortext: "#FFFFFF"
    readonly property color colorTextDisable: "#a6a6a6"
    readonly property color colorCbxDisable: "#E5E5E5"
    readonly property color colorBorderInput: "#707070"
    readonly property color colorMenbar: "#D9D9D9"
    readonly property color colorTitleText: "#383A3E"

    readonly property int radiuSize1: 15
    readonly property int radiuSize2: 10
    readonly property int radiuSize3: 5

    function firstInstalledFamily(candidates) {
        var installed = Qt.fontFamilies()
        for (var i = 0; i < candidates.length; ++i) {
            if (installed.indexOf(candidates[i]) >= 0)
                return candidates[i]
        }
        return candidates[0]
    }
}
