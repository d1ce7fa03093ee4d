import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The one-line lyric above the time row: the lyric store's current line as a marquee in the
// scroll style's current-line look at 0.6 of its size, moving only while `live`. Empty (0 high)
// without a current lyric, a lyric without text or a line index below 0.
Item {
    id: mini
    objectName: "musicWarpMiniLyric"
    property bool live: false
    readonly property var store: typeof LyricStore !== "undefined" && LyricStore ? LyricStore : null
    readonly property string line: store ? store.currentLine : ""
    readonly property var style: store ? store.scrollStyle : ({ selectFontSize: 75, selectFontColor: null, isBlodSelect: true, textAlign: 2 })
    implicitHeight: line === "" ? 0 : marquee.implicitHeight
    MyTextMarquee {
        id: marquee
        anchors.fill: parent
        visible: mini.line !== ""
        text: mini.line
        running: mini.live
        fontSize: 0.6 * mini.style.selectFontSize
        color: mini.style.selectFontColor ? mini.style.selectFontColor
                                          : MyKitTheme.colorOr("textMainColor", MyKitTheme.theme.textMainColor)
        fontWeight: mini.style.isBlodSelect ? Font.Bold : Font.Normal
        alignment: mini.style.textAlign === 1 ? Text.AlignLeft : Text.AlignHCenter
        fadeColor: "transparent"
    }
}
