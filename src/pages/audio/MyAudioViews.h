#pragma once

class AudioStore;

// The playback views' shared state, once per run: the cover icon's controller (QML singleton
// "AudioIconCtrl" of Tesselo.Stores, owned by the audio store), the running sleep timer (singleton
// "MyClocking"), the types "AudioProgressModel" and "LibmpvConsoleStore" (the console page's store,
// one per opening), and the cover extraction each time the player has opened a source.
void myInstallAudioViews(AudioStore *audio);
// The QML types alone, before the audio store exists (myInstallAudioViews registers them too):
// the icon's controller is asked for on its first use, after myInstallAudioViews.
void myRegisterAudioViewTypes();
