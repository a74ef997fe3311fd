import QtQuick 2.15

// Artwork is drawn at twice its displayed size; show it at half its pixel size.
Image {
    cache: false
    smooth: true
    mipmap: true
    width: sourceSize.width / 2
    height: sourceSize.height / 2
}
