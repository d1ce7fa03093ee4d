#pragma once

class SongsPageShared;

// The QML types of the local library's views (Tesselo.Stores): LocalSongsViewCtrl,
// LocalSongsPageState, PlaylistLocalSongsStore, PlaylistLocalSongsCtrl, MySongDirListCtrl (made
// by the views), LocalScanOptionsCtrl (made by LocalSongsViewCtrl.makeScanOptions()),
// PlaylistLocalLibrary (the play queue's localLibrary), and the singleton SongsPageShared, whose
// flag is restored from its settings row. Once per run, after the stores exist.
SongsPageShared *myInstallLocalLibraryViews();
// The QML types alone, before the stores exist (myInstallLocalLibraryViews registers them too):
// SongsPageShared is asked for on its first use, after myInstallLocalLibraryViews.
void myRegisterLocalLibraryViewTypes();
