import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    property int calls: 0
    property var pending: null
    Column {
        MyBtn { objectName: "dead"; svgName: "help"; text: "无" }
        MyBtn { objectName: "async"; text: "异步"
                asyncTap: () => { scene.calls++; return { then: (ok, fail) => { scene.pending = ok } } } }
        MyBtn { objectName: "throws"; text: "抛出"; asyncTap: () => { throw new Error("boom") } }
        MyBtn { objectName: "rejects"; text: "拒绝"; asyncTap: () => ({ then: (ok, fail) => fail("refused") }) }
    }
}
