import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The frame of the program's ordinary pages, top to bottom: the rounded header bar (a back button,
// the playing song's progress, name and artist; a tap elsewhere on it opens "/musicWarp"), the
// title row (title left as an inner-line title at 42 sp, depict right as secondary text at 36 sp;
// the row is always 120 units tall), and the body, with the playing song's round icon (AudioIcon)
// floating at the top centre. The header's mini player is the seek bar (AudioProgressBase) above the
// song's name and artist (AudioInfo). Sizes are design units.
//
// API (kept stable; later pages build on it):
//   title, depict          — texts of the title row ("" leaves a half empty)
//   bodyPadding            — {left, top, right, bottom} in design units around the body, or null
//   resizeToAvoidBottomInset — accepted (no on-screen keyboard on the desktop)
//   showBackgroundImg      — the theme's page background picture behind the page
//   default property: the body (put one item that fills it)
//   routeEntryId, routeArguments — set by the frame: this page's navigator entry and arguments
//   close(result)          — closes this page (only this one) with a result
// Read-only: appBarHeight (180 units), bodyArea (the body's box).
Item {
    id: page
    property string title
    property string depict
    property var bodyPadding: null
    property bool resizeToAvoidBottomInset: true
    property bool showBackgroundImg: false
    property int routeEntryId: 0
    property var routeArguments
    default property alias body: bodyArea.data
    readonly property real appBarHeight: MyScreen.u(180)
    readonly property alias bodyArea: bodyArea
    readonly property var theme: ThemeStore.mytheme

    function close(result) { return page.routeEntryId !== 0 && MyRoute.closeEntry(page.routeEntryId, result) }

    // The theme's background: its colour under its gradient, and the picture when the page asks
    // for it.
    MyBoxDecoration {
        objectName: "pageBackground"
        anchors.fill: parent
        decoration: ({ empty: false, color: page.theme.backgroundColor, gradient: page.theme.backgroundGradient || null,
                       radius: 0, circle: false, shadows: [] })
    }
    Image {
        anchors.fill: parent
        visible: page.showBackgroundImg && ThemeStore.backgroundImg !== ""
        source: visible ? ThemeStore.backgroundImg : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    Column {
        anchors.fill: parent

        // ---- header
        Item {
            id: header
            objectName: "pageHeader"
            width: parent.width
            height: page.appBarHeight
            MyGestureDetector {
                anchors.fill: parent
                onTapped: MyRoute.toNamed("/musicWarp")
                Item { anchors.fill: parent }
            }
            Item {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: MyScreen.u(30)
                anchors.rightMargin: MyScreen.u(30)
                anchors.topMargin: MyScreen.u(10)
                MyBoxDecoration {
                    anchors.fill: parent
                    // Only once laid out: a box of no size has no shadow to draw.
                    decoration: bar.width > 0 ? { empty: false, color: page.theme.appbarBackgroundColor, radius: MyScreen.u(60),
                                                  circle: false, shadows: page.theme.appbarShadow(page.appBarHeight, MyScreen.factor) || [] }
                                              : null
                }
                Row {
                    anchors.fill: parent
                    anchors.margins: MyScreen.u(10)
                    Item {
                        width: MyScreen.u(128)
                        height: parent.height
                        MyBtn {
                            objectName: "backButton"
                            anchors.centerIn: parent
                            svgName: "back"
                            shadow: false
                            tap: () => MyRoute.back()
                        }
                    }
                    // The mini player: the seek bar above the song's name and artist.
                    Column {
                        objectName: "miniPlayer"
                        width: parent.width - 2 * MyScreen.u(128)
                        height: parent.height
                        spacing: (height - progress.height - songInfo.height) / 3
                        topPadding: spacing
                        AudioProgressBase {
                            id: progress
                            objectName: "miniProgress"
                            width: parent.width
                            direction: AudioProgressBase.LeftToRight
                        }
                        AudioInfo {
                            id: songInfo
                            objectName: "songInfo"
                            width: parent.width
                        }
                    }
                    Item { width: MyScreen.u(128); height: parent.height }
                }
            }
        }

        // ---- title row
        Item {
            objectName: "pageTitleRow"
            width: parent.width
            height: MyScreen.u(120)
            MyTextInnerLine {
                objectName: "pageTitle"
                x: MyScreen.u(50)
                width: (parent.width - 2 * MyScreen.u(50)) / 2
                height: parent.height
                visible: page.title !== ""
                text: page.title
                fontSize: 42
                gap: 20
                alignment: Text.AlignLeft
            }
            MyTextCross {
                objectName: "pageDepict"
                x: parent.width / 2
                width: (parent.width - 2 * MyScreen.u(50)) / 2
                anchors.verticalCenter: parent.verticalCenter
                visible: page.depict !== ""
                text: page.depict
                fontSize: 36
                maxLines: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
            }
        }

        // ---- body
        Item {
            id: bodyArea
            objectName: "pageBody"
            readonly property var pad: page.bodyPadding || ({ left: 0, top: 0, right: 0, bottom: 0 })
            x: MyScreen.u(pad.left || 0)
            width: parent.width - MyScreen.u((pad.left || 0) + (pad.right || 0))
            height: parent.height - header.height - MyScreen.u(120) - MyScreen.u((pad.top || 0) + (pad.bottom || 0))
            // Column spacing cannot pad one child; the top inset moves it.
            transform: Translate { y: MyScreen.u(bodyArea.pad.top || 0) }
        }
    }

    // ---- the floating icon: the playing song's round icon, over the top centre.
    Item {
        objectName: "floatingIcon"
        width: MyScreen.u(170)
        height: width
        x: (page.width - width) / 2
        y: MyScreen.u(110)
        visible: y + height < page.height
        MyBoxDecoration {
            anchors.fill: parent
            decoration: ({ empty: false, color: page.theme.backgroundColor, radius: 0, circle: true,
                           shadows: page.theme.imageShadowBuilder(MyScreen.u(170), MyScreen.factor) || [] })
        }
        // The playing song's round icon, 1 unit inside the disc.
        AudioIcon {
            objectName: "floatingAudioIcon"
            anchors.centerIn: parent
            size: 168
            shape: AudioIcon.Circle
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: MyScreen.u(7)
            border.color: page.theme.imageBorderColor
        }
    }
}
