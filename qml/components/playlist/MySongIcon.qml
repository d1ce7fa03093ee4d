import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A song's cover: the kit's image view (MyImage) with cover fit, the theme's dimming and a square
// crop for a picked picture; a shimmer block while it loads and the picture "songIcon" when the
// song has no cover or it cannot be read.
//
// A cover extracted into the image cache (kind LocalCache or LocalCacheId) whose file is gone is
// recovered from the song's first audio file (MySongIconRecovery, on a worker): the view shows
// "songIcon" meanwhile and the extracted cover once it is back.
//
// Properties: song (a song row's item: coverSrc, coverType, firstAudio), songErrorComponent
// (replaces the default error view), and MyImage's (imageWidth/imageHeight, borderRadius,
// showBorder, border, showShadow, boxShadow, circle, padding, clearMemoryCacheWhenDispose,
// enableImagePicker, imagePicked, animationTag — its tag is "song_icon_" + tag + the cover's text).
MyImage {
    id: icon
    objectName: "mySongIcon"

    property var song: null
    property Component songErrorComponent: null
    readonly property string cover: song && song.coverSrc ? song.coverSrc : ""
    // The recovered reference (none until a recovery ended), and a moment without any picture so
    // that the same reference loads again.
    property string recovered: ""
    property bool _hold: false

    src: _hold ? "" : (recovered !== "" ? recovered : cover)
    fit: Image.PreserveAspectCrop
    enableImageForegroundColor: true
    editWidthHeightRatio: 1
    errorComponent: songErrorComponent ? songErrorComponent : defaultError
    loadingComponent: shimmer

    function buildAnimationTag(tag) { return tag === "" ? "" : "song_icon_" + tag + src }

    onCoverChanged: recovered = ""

    Connections {
        target: MySongIconRecovery
        function onRecovered(oldCover, newCover) {
            if (oldCover !== icon.cover)
                return
            MyImageKit.evict(newCover)
            icon.recovered = newCover
            icon._hold = true
            Qt.callLater(() => { if (icon) icon._hold = false })
        }
    }

    Component {
        id: shimmer
        MyShimmerItem {}
    }
    Component {
        id: defaultError
        // The picture over the whole cover (its own colours, dimmed in a night theme).
        Image {
            objectName: "songIconFallback"
            fillMode: Image.PreserveAspectCrop
            smooth: true
            sourceSize: Qt.size(Math.max(1, Math.ceil(width * Screen.devicePixelRatio)),
                                Math.max(1, Math.ceil(height * Screen.devicePixelRatio)))
            // Through the image provider, so that it takes the cover's corners and dimming.
            source: width > 0 && height > 0
                    ? MyImageKit.providerUrl(MyImageKit.sourceText(MyImageKit.Asset, "svg/img/songIcon.svg"), MyImageKit.Undefined,
                                             icon._dim, icon.circle, icon._innerRadius, width, height)
                    : ""
            Component.onCompleted: {
                // LocalCache 7, LocalCacheId 8 (MySrcType_e).
                const kind = icon.song ? icon.song.coverType : -1
                if (!icon._hold && icon.recovered === "" && (kind === 7 || kind === 8) && icon.cover !== ""
                        && icon.song.firstAudio !== "")
                    MySongIconRecovery.recover(icon.cover, icon.song.firstAudio)
            }
        }
    }
}
