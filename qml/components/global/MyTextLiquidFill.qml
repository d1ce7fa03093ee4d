import QtQuick
import Tesselo.View

// A liquid-fill text (the local songs list shows it while a scan runs): on the theme's
// background, a box of boxHeight × 1000 units whose bold letters fill with a wave of 0xFF66CCFF
// at 0.5 opacity, rising over 6 s to 0.7 of the box while the wave moves with a period of 2 s;
// over it the same letters in 0xFF66CCFF at 0.5 opacity. It moves only while `running` and
// shown (visible, in a window that is not minimised or hidden).
//
// Properties: text, boxHeight (design units, default 150), fontSize (sp, default 60), running
// (default true).
Item {
    id: root
    property string text
    property real boxHeight: 150
    property real fontSize: 60
    property bool running: true

    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden
    readonly property bool active: running && shown

    implicitWidth: MyScreen.u(1000)
    implicitHeight: MyScreen.u(boxHeight)

    MyLiquidFillPaint {
        id: paint
        anchors.centerIn: parent
        width: Math.min(MyScreen.u(1000), root.width)
        height: MyScreen.u(root.boxHeight)
        text: root.text
        font.pixelSize: MyScreen.u(root.fontSize)
        font.bold: true
        backgroundColor: MyKitTheme.theme.backgroundColor
        waveColor: Qt.rgba(0.4, 0.8, 1, 0.5)
        textColor: Qt.rgba(0.4, 0.8, 1, 0.5)

        NumberAnimation on level { to: 0.7; duration: 6000; running: root.active && paint.level < 0.7 }
        NumberAnimation on phase { from: 0; to: 1; duration: 2000; loops: Animation.Infinite; running: root.active }
    }
}
