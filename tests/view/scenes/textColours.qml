import QtQuick
import Tesselo.Stores
import Tesselo.Components

KitScene {
    id: scene
    Column {
        MyTextMain { objectName: "main"; text: "主" }
        MyTextMain { objectName: "mainGiven"; text: "主"; color: "#ff445566" }
        MyTextCross { objectName: "cross"; text: "次" }
    }
}
