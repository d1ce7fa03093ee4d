#pragma once

#include <QProcess>

// Ends a process a test started the way a person does, with SIGTERM, so that it can remove what
// it made (a runner's key, storage and media in the temporary folder, the program's lock); with
// SIGKILL only when it has not ended ten seconds later. A process that is not running is left.
inline void stopProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}
