import QtQuick
import Tesselo.Components

// "/playlist/editlist": a copy of the playlist given, stored locally or on the service by its type; goes back with the saved copy.
PlaylistForm {
    objectName: "editListPage"
    isEdit: true
}
