import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    property int changes: 0
    property string lastText
    MyTextHolder { id: number; text: "abc" }
    MyTextHolder { id: secret; text: "pw" }
    function holderText() { return number.text }
    Column {
        width: 600
        MyInput { objectName: "num"; width: 600; holder: number; regex: /\d+/; errText: "请输入数字"; countMaxLimit: 10
                  onChanged: text => { scene.changes++; scene.lastText = text } }
        MyInputPasswd { objectName: "pw"; width: 600; holder: secret; labelText: "密码" }
    }
}
