#pragma once

// Registers the music cloud's view types in "Tesselo.Stores" (once): MusicCloudPageCtrl and
// EditMusicCloudSongCtrl to make, the list, the upload queue and its sheet and the local-song
// picker to read.
void myRegisterMusicCloudViewTypes();
