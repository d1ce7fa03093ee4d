#pragma once

// The QML types of the WebDAV views (Tesselo.Stores): WebdavListCtrl, WebdavFormCtrl and
// WebdavFolderListCtrl (made by the views), WebdavSelection, WebdavUploadSheetCtrl and
// WebdavUploadController_c (handed to the sheets), and the singleton WebdavBottomSheet. Once per
// run, before the views load.
void myRegisterWebdavViewTypes();
