import QtQuick 2.15

// Artwork is drawn at twice its displayed size; show it at half its pixel size. Many items
// show the same few pictures: cached, each is decoded once and its pixels shared.
Image {
    cache: true
    smooth: true
    mipmap: true
    width: sourceSize.width / 2
    height: sourceSize.height / 2
}
