import QtQuick

// The content of the sheet "导入Bili收藏夹" (BiliStarImportCtrl).
BiliFolderImportSheet {
    objectName: "biliStarImportSheet"
    isStar: true
}
