import QtQuick
import Tesselo.View
import Tesselo.Components

// A playlist's cover: the kit's image view (MyImage) with cover fit, the theme's dimming, a square
// crop for a picked picture and a rectangle shape; the picture "playlistIcon" when the playlist
// has no cover or it cannot be read (callers may give their own error view: the favourites row's
// "heart").
//
// Properties: the MyImage ones (src — the playlist's cover reference, imageWidth/imageHeight,
// borderRadius, showBorder, border, showShadow, boxShadow, padding, clearMemoryCacheWhenDispose,
// enableImagePicker, imagePicked, errorComponent) and animationTag: its tag is "playlist_icon_" +
// tag + the cover's text, so the row of a playlist list and the songs page header (both tagged
// with the pid) fly from one to the other.
MyImage {
    id: icon
    objectName: "myListIcon"
    fit: Image.PreserveAspectCrop
    enableImageForegroundColor: true
    editWidthHeightRatio: 1
    circle: false
    errorComponent: defaultError

    function buildAnimationTag(tag) { return tag === "" ? "" : "playlist_icon_" + tag + src }

    Component {
        id: defaultError
        // The picture over the whole cover (its own colours, dimmed in a night theme).
        Image {
            objectName: "playlistIconFallback"
            fillMode: Image.PreserveAspectCrop
            smooth: true
            sourceSize: Qt.size(Math.max(1, Math.ceil(width * Screen.devicePixelRatio)),
                                Math.max(1, Math.ceil(height * Screen.devicePixelRatio)))
            // Through the image provider, so that it takes the cover's corners and dimming.
            source: width > 0 && height > 0
                    ? MyImageKit.providerUrl(MyImageKit.sourceText(MyImageKit.Asset, "svg/img/playlistIcon.svg"), MyImageKit.Undefined,
                                             icon._dim, icon.circle, icon._innerRadius, width, height)
                    : ""
        }
    }
}
