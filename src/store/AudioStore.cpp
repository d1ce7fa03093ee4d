#include "AudioStore.h"

#include "MyTask.h"

AudioStore::AudioStore(QObject *parent)
    : MyStore(parent)
    , m_player(new MyAudioPlayer_c(this))
{
    m_player->env.positionRestored = [this] { return has_initCurrent; };
}

void AudioStore::onInit()
{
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
