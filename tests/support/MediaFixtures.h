#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Makes the generated media files of tests/support/make-media-fixtures.sh in the test's root
// folder and gives their folder, or an empty text when the script did not end well.
inline QString makeMediaFixtures()
{
    const QString folder = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/fx");
    QProcess make;
    make.start(QStringLiteral("sh"), {qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/support/make-media-fixtures.sh"), folder});
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        return {};
    return folder;
}

// Runs ffmpeg quietly with the given arguments (the output overwritten); whether it made it.
inline bool runFfmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
