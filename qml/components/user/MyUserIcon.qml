import QtQuick
import Tesselo.View
import Tesselo.Components

// A user's avatar: a MyImage that covers its box (the picture is cut to the box, round or not, as
// it is made; the item itself does not clip, or it would cut its glow into a square). An empty reference shows
// the default avatar "images/gravatar.png", and so does a picture that fails to load, at the same
// size (no shadow, no border, no dimming). A reference without a kind loads as a plain link.
// Its shared-element tag is "user_icon_" + tag + the reference's text form, so two views fly
// together only while they show the same avatar.
//
// Properties: those of MyImage (src, imageWidth, imageHeight, circle, borderRadius, border,
// showBorder, showShadow, boxShadow, padding, animationTag, enableImageForegroundColor,
// enableImagePicker, imagePicked, editWidthHeightRatio, clearMemoryCacheWhenDispose).
MyImage {
    id: icon
    readonly property string givenSrc: src
    fit: Image.PreserveAspectCrop
    autoKind: MyImageKit.UrlLink

    function buildAnimationTag(tag) { return tag === "" ? "" : "user_icon_" + tag + givenSrc }

    errorComponent: Component {
        Image {
            objectName: "defaultAvatar"
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            source: width <= 0 || height <= 0 ? ""
                    : MyImageKit.providerUrl(MyImageKit.sourceText(MyImageKit.Asset, MyImageKit.fallbackAsset), MyImageKit.Undefined,
                                             "transparent", icon.circle, icon.circle ? 0 : Math.max(0, icon._innerRadius), width, height)
        }
    }
}
