import QtQuick
import Tesselo.Stores

// The signed-in user's avatar, following the user store: a round MyUserIcon of the current
// record's avatar, 180 × 180 units, with border and shadow and an inner margin of 4 units, the
// shared-element tag "MainUser_icon" when enableAnimationTag is set, and a square crop for the
// picker.
//
// Properties: enableAnimationTag, enableImagePicker, imagePicked (the picker's handler: a function
// of the picked picture's reference text, or null).
MyUserIcon {
    property bool enableAnimationTag: false
    objectName: "userIcon"
    src: UserStore.userInfo.icon
    imageWidth: 180
    imageHeight: 180
    circle: true
    showBorder: true
    showShadow: true
    padding: 4
    animationTag: enableAnimationTag ? "MainUser_icon" : ""
    editWidthHeightRatio: 1.0
}
