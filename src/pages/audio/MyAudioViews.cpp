/*
 * Registers the playback types and singletons with QML and creates the icon controller behind one
 * of them. Installing stores the controller first, then registers the types, then starts a cover
 * extraction whenever the audio store reports an opened source.
 */
#include "MyAudioViews.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioIconCtrl.h"
#include "MyAudioProgressModel.h"
#include "MyClockingState.h"
#include "MyLibmpvConsole.h"
#include "MyTask.h"
#include "SrcStore.h"

#include <QQmlEngine>

namespace {

// Read by the singleton's callback when QML first asks for it, so it has to be set by then.
MyAudioIconCtrl_c *g_icon = nullptr;

} // namespace

void myRegisterAudioViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qmlRegisterSingletonType<MyAudioIconCtrl_c>("Tesselo.Stores", 1, 0, "AudioIconCtrl",
                                                [](QQmlEngine *, QJSEngine *) { return g_icon; });
    qmlRegisterType<MyAudioProgressModel>("Tesselo.Stores", 1, 0, "AudioProgressModel");
    qmlRegisterType<MyLibmpvConsole_c>("Tesselo.Stores", 1, 0, "LibmpvConsoleStore");
    auto *clocking = MyClockingState_c::instance();
    // The engine must not delete an object that C++ code still holds.
    QQmlEngine::setObjectOwnership(clocking, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tesselo.Stores", 1, 0, "MyClocking", clocking);
}

void myInstallAudioViews(AudioStore *audio)
{
    auto *icon = new MyAudioIconCtrl_c(audio->player(), audio);
    QQmlEngine::setObjectOwnership(icon, QQmlEngine::CppOwnership);
    g_icon = icon;
    myRegisterAudioViewTypes();
    // With icon as the context, the connection ends when the icon is destroyed.
    QObject::connect(audio, &AudioStore::resetSourceSucc, icon, [audio] {
        const QString base = MyStoreRegistry::has<SrcStore>() ? GlobalStore::src_s()->getCacheBasePath() : QString();
        myDetach(MyAudioIconCtrl_c::tryLoadIcon(audio->player()->audioSrc, base), QStringLiteral("tryLoadIcon"),
                 AudioStore::mylog());
    });
}
