#pragma once

// The QML types of the lyric timing editor (Tesselo.Stores): LyricSrcEditListCtrl (made by its
// page) with its list LyricSrcEditList. Once per run, before the views load.
void myRegisterLyricEditViewTypes();
