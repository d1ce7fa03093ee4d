import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The local ".lrc" files as a lyric list (LyricLocalList, `listCtrl`): the tip over the list
// while it has one (it grows and shrinks in 300 ms), the bar's "upload" button (loading while the
// list is busy). The first showing loads the files 500 ms later.
LyricCtrlList {
    id: localList
    objectName: "lyricLocalList"

    MyObs { id: busyObs; value: !!localList.listCtrl && localList.listCtrl.busy }
    Component.onCompleted: if (listCtrl) listCtrl.firstShown()

    barExtra: Component {
        MyBtn {
            objectName: "lyricLocalUpload"
            shadow: false
            size: 100
            svgName: "upload"
            isLoading: busyObs
            tap: () => { if (!localList.listCtrl.busy) localList.listCtrl.upload() }
        }
    }
    header: Component {
        Item {
            objectName: "lyricLocalTip"
            readonly property string tip: localList.listCtrl ? localList.listCtrl.tipText : ""
            width: parent ? parent.width : 0
            height: tip !== "" ? MyScreen.u(130) : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 300 } }
            MyTextLiquidFill {
                anchors.fill: parent
                text: parent.tip
                boxHeight: 130
                fontSize: 50
                running: !!localList.listCtrl && localList.listCtrl.busy
                visible: parent.tip !== ""
            }
        }
    }
}
