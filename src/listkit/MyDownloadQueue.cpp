/*
 * Holds one process-wide pointer to the download queue, null until one is installed.
 */
#include "MyDownloadQueue.h"

namespace {

MyDownloadQueue_i *g_queue = nullptr;

} // namespace

MyDownloadQueue_i *MyDownloadQueue_i::instance()
{
    return g_queue;
}

void MyDownloadQueue_i::setInstance(MyDownloadQueue_i *queue)
{
    g_queue = queue;
}
