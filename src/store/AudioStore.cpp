#include "AudioStore.h"

#include "GlobalStore.h"
#include "MyTask.h"
#include "SrcStore.h"

AudioStore::AudioStore(QObject *parent)
    : MyStore(parent)
    , m_player(new MyAudioPlayer_c(this))
{
    m_player->env.positionRestored = [this] { return has_initCurrent; };
}

void AudioStore::onInit()
{
    if (MyStoreRegistry::has<SrcStore>())
        SrcStore::to()->fillPlayerEnv(m_player->env);
    myDetach(m_player->initDo(), QStringLiteral("MyAudioPlayer_c.initDo"), MyAudioPlayer_c::mylog());
}

void AudioStore::onClose() { m_player->dispose(); }

QCoro::Task<> AudioStore::initAudioUseLib()
{
    co_return;
}

QCoro::Task<> AudioStore::initCurrent()
{
    has_initCurrent = true;
    co_return;
}
