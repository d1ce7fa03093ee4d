import QtQuick
import Tesselo.View
import Tesselo.Components

// Buttons over a task of C++ (`work`, a TaskWork of the test): one hands the task itself to the
// button, one wraps it in a promise as the program's views do and keeps what the task gave.
KitScene {
    id: scene
    property var result: null
    property string error
    property var answers: []
    Column {
        MyBtn { objectName: "task"; text: "任务"; asyncTap: () => work.run() }
        MyBtn { objectName: "promise"; text: "承诺"
                asyncTap: () => new Promise((done, fail) => work.run().then(v => { scene.result = v; done(v) },
                                                                            e => { scene.error = String(e); fail(e) })) }
    }
}
