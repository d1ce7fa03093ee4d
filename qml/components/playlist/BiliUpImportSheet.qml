import QtQuick

// The content of the sheet "导入B站UP的视频" (BiliUpImportCtrl).
BiliFolderImportSheet {
    objectName: "biliUpImportSheet"
    isStar: false
}
