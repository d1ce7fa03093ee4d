#include "AudioStore.h"

QCoro::Task<> AudioStore::initAudioUseLib()
{
    co_return;
}

QCoro::Task<> AudioStore::initCurrent()
{
    has_initCurrent = true;
    co_return;
}
