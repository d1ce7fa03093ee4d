import QtQuick
import Tesselo.View

// The general button: an svg icon and/or a label, raised (the theme's button decoration) or
// flat, selected or not, with a plain or an asynchronous tap.
//
// Properties (sizes in design units):
//   size      — the button's height, default 128 (MyBtn.defSize); its icon is size/2
//   svgName   — a tinted icon ("svg/<name>.svg"), or svgImg — a picture ("svg/img/<name>.svg");
//               svgName wins when both are given
//   text      — the label (42 sp; a label or an icon, or both)
//   selected  — default false; shadow — default true (false: a flat, icon-like button)
//   tap       — function() run on a tap
//   asyncTap  — function() giving a promise-like (anything with then(onDone, onFailed): a
//               promise, or a task of C++, MyQmlTask): while it runs the button shows its loading
//               animation and ignores taps; it ends the loading state when the work ends, also
//               when it fails (the failure is logged)
//   isLoading — a MyObs of a bool shared with other buttons; without one an asyncTap button
//               keeps its own
//   circle    — the shape handed to the theme's decorations (default false: rectangle)
//   choice    — the choice flag handed to the theme's decorations (default false)
// Read-only: loading, hasTap, buttonWidth. contentColor (icon and label) follows the kit unless
// a view over pictures sets its own. Width: size when raised (size/2 + 20
// when flat) with an icon, plus size/2 per label character. A button without tap and asyncTap
// is drawn in the disabled colour and reacts to nothing.
Item {
    id: root
    property real size: MyKit.btnDefSize
    property string svgName
    property string svgImg
    property string text
    property bool selected: false
    property bool shadow: true
    property var tap: null
    property var asyncTap: null
    property MyObs isLoading: null
    property bool circle: false
    property bool choice: false
    // MyBigBtn: full width, its own frame and label style, and an outer margin (design units;
    // -1 = 50 on every side) when the theme decorates it.
    property bool big: false
    property real margin: -1

    readonly property real defSize: MyKit.btnDefSize
    readonly property real defSimpleBtnSize: MyKit.btnDefSimpleSize
    readonly property bool hasTap: tap !== null || asyncTap !== null
    readonly property MyObs _loadingObs: isLoading ? isLoading : (asyncTap ? ownLoading : null)
    readonly property bool loading: _loadingObs !== null && _loadingObs.value === true
    readonly property real s: MyScreen.u(size)
    readonly property bool hasIcon: svgName !== "" || svgImg !== ""
    property color contentColor: MyKit.btnContentColor(selected, shadow, hasTap, MyKitTheme.theme, MyKitTheme.custom)
    readonly property real buttonWidth: MyKit.btnWidth(s, shadow, hasIcon, text, MyScreen.u(20))
    readonly property var decoration: selected ? MyKitTheme.theme.btnSelectDecoration(s, buttonWidth, circle, choice, MyScreen.factor)
                                    : shadow ? MyKitTheme.theme.btnDecoration(s, buttonWidth, circle, choice, MyScreen.factor)
                                    : null
    readonly property bool _framed: big && decoration !== null
    readonly property real _margin: _framed ? MyScreen.u(margin >= 0 ? margin : 50) : 0

    implicitWidth: big ? buttonWidth + 2 * _margin : buttonWidth
    implicitHeight: s + 2 * _margin
    width: big && parent ? parent.width : implicitWidth
    height: implicitHeight

    MyObs { id: ownLoading; value: false }

    Item {
        id: box
        anchors.fill: parent
        anchors.margins: root._margin

        MyBoxDecoration {
            anchors.fill: parent
            decoration: root.big && root.decoration ? Object.assign({}, root.decoration, { radius: MyScreen.u(72) }) : root.decoration
        }

        Row {
            id: content
            objectName: "btnContent"
            anchors.centerIn: parent
            spacing: root.hasIcon && root.text !== "" ? MyScreen.u(20) : 0
            opacity: root.loading ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { enabled: MyKitTheme.animate(30); NumberAnimation { duration: 300 } }

            Loader {
                active: root.hasIcon
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.svgName !== "" ? tinted : picture
            }
            Text {
                visible: root.text !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: root.contentColor
                font.pixelSize: MyScreen.u(root.big ? 50 : 42)
                font.letterSpacing: root.big ? MyScreen.u(10) : 0
                elide: Text.ElideRight
                width: Math.min(implicitWidth, box.width - (root.hasIcon ? root.s / 2 + MyScreen.u(20) : 0))
            }
        }

        Loader {
            objectName: "loading"
            anchors.centerIn: parent
            active: root.loading || opacity > 0
            opacity: root.loading ? 1 : 0
            Behavior on opacity { enabled: MyKitTheme.animate(30); NumberAnimation { duration: 300 } }
            sourceComponent: root.text === "" ? dots : wave
        }
    }

    Component { id: tinted; MySvg { name: root.svgName; size: root.size / 2; color: root.contentColor; fit: Image.PreserveAspectCrop } }
    Component { id: picture; MySvgImage { name: root.svgImg; size: root.size / 2; dimmed: false } }
    Component { id: dots; MyLoadingDots { size: root.s; color: root.contentColor.a > 0 ? root.contentColor : "#ff66ccff" } }
    Component { id: wave; MyLoadingWave { size: root.s * 0.6; color: root.contentColor.a > 0 ? root.contentColor : "#ff66ccff" } }

    MouseArea {
        anchors.fill: parent
        enabled: root.hasTap
        cursorShape: Qt.PointingHandCursor
        onClicked: root.run()
    }

    // What a tap does (also for tests and keyboard handlers).
    function run() {
        if (!asyncTap) {
            if (tap)
                tap()
            return
        }
        const obs = _loadingObs
        if (obs.value === true)
            return
        obs.value = true
        const fail = e => {
            obs.value = false
            MyKit.logFailure("MyBtn.onAsyncTap", String(e))
        }
        let result
        try {
            result = asyncTap()
        } catch (e) {
            fail(e)
            return
        }
        if (result && typeof result.then === "function")
            result.then(() => { obs.value = false }, fail)
        else
            obs.value = false
    }
}
