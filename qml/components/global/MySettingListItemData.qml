pragma Singleton
import QtQuick

// Rows of settings lists (MySettingList), as plain objects:
//   {leaderSvgName, leaderSvgImg, title, infoCross, rightWidget, emphasis, onTap}
//
// make(fields)  — a row with every field present (missing texts "", emphasis false).
// buildSwitchBoolObx(obs, title, infoCross)
//               — emphasised; at its right end an on/off switch showing obs.value (a MyObs of a
//                 bool) that toggles it; a tap anywhere on the row toggles it too. Whoever owns
//                 obs reacts to its change.
// buildSwitchBoolGetBuilder(store, getter, title, tapHandler, options)
//               — emphasised; at its right end an on/off switch showing getter(store), read
//                 again on every update of the store (any update); a tap on the switch or the row
//                 calls tapHandler(store), whose setter changes the value, notifies and saves.
//                 options: {infoCross, leaderSvgImg, leaderSvgName}.
// infoExplain   — a Component: the explanation line under a list (MySettingListInfoExplain).
QtObject {
    id: data

    function make(fields) {
        const f = fields || {}
        return {
            leaderSvgName: f.leaderSvgName || "",
            leaderSvgImg: f.leaderSvgImg || "",
            title: f.title || "",
            infoCross: f.infoCross || "",
            rightWidget: f.rightWidget || null,
            emphasis: f.emphasis === true,
            onTap: typeof f.onTap === "function" ? f.onTap : null
        }
    }

    function buildSwitchBoolObx(obs, title, infoCross) {
        const row = make({ title: title, infoCross: infoCross, emphasis: true, rightWidget: data.obxSwitch,
                           onTap: () => obs.toggle() })
        row.obs = obs
        return row
    }

    function buildSwitchBoolGetBuilder(store, getter, title, tapHandler, options) {
        const o = options || {}
        const row = make({ title: title, infoCross: o.infoCross, leaderSvgImg: o.leaderSvgImg, leaderSvgName: o.leaderSvgName,
                           emphasis: true, rightWidget: data.storeSwitch, onTap: () => tapHandler(store) })
        row.store = store
        row.getter = getter
        row.tapHandler = tapHandler
        return row
    }

    property Component obxSwitch: Component {
        Item {
            readonly property var rowItem: parent ? parent.rowItem : null
            implicitWidth: sw.width
            implicitHeight: sw.height
            MySwitchBool {
                id: sw
                objectName: "rowSwitch"
                anchors.centerIn: parent
                value: parent.rowItem ? parent.rowItem.obs.value === true : false
                tap: current => parent.rowItem.obs.toggle()
            }
        }
    }

    property Component storeSwitch: Component {
        Item {
            id: holder
            readonly property var rowItem: parent ? parent.rowItem : null
            // Bumped on every update of the store, so the value is read again.
            property int updates: 0
            implicitWidth: sw.width
            implicitHeight: sw.height
            Connections {
                target: holder.rowItem ? holder.rowItem.store : null
                function onUpdated() { holder.updates++ }
            }
            MySwitchBool {
                id: sw
                objectName: "rowSwitch"
                anchors.centerIn: parent
                value: holder.rowItem ? (holder.updates, holder.rowItem.getter(holder.rowItem.store) === true) : false
                tap: current => holder.rowItem.tapHandler(holder.rowItem.store)
            }
        }
    }

    property Component infoExplain: Component { MySettingListInfoExplain {} }
}
