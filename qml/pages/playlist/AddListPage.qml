import QtQuick
import Tesselo.Components

// "/playlist/addlist": a playlist on the service (argument 1) or a local one (3); goes back with true once created.
PlaylistForm {
    objectName: "addListPage"
    isEdit: false
}
