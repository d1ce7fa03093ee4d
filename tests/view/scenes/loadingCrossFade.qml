import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    MyObs { id: busy; value: false }
                            MyBtn { objectName: "btn"; text: "等"; isLoading: busy; asyncTap: () => null }
                            function busyOn() { busy.value = true }
}
