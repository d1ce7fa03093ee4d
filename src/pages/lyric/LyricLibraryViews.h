#pragma once

// Registers the lyric library's view types in "Tesselo.Stores" (once) and installs the song
// lists' lyric binder (the selection sheet behind "绑定歌词").
void myRegisterLyricLibraryViewTypes();
