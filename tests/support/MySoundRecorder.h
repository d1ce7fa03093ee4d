#pragma once

// Records what the private PulseAudio null sink plays (tests/support/with-pulse.sh) while it
// lives, and measures the recording with sox.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

struct MyHeard {
    // How long it sounded: the recording without its silences (a busy machine may leave the
    // output without data for a moment; such a gap is not part of what was played).
    double seconds = 0;
    double frequency = 0;
    double rms = 0;
};

class MySoundRecorder {
public:
    explicit MySoundRecorder(const QString &file) : m_file(file)
    {
        m_proc.setStandardOutputFile(file);
        m_proc.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=20"),
                                               QStringLiteral("-d"), qEnvironmentVariable("TESSELO_PULSE_MONITOR"),
                                               QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                                               QStringLiteral("--format=s16le")});
        m_proc.waitForStarted();
    }
    ~MySoundRecorder() { end(); }
    // `threshold` is the level below which the recording counts as silence (sox's notation): a
    // fade's first steps lie below the default 1 % of full scale.
    MyHeard stop(const QString &threshold = QStringLiteral("1%"))
    {
        end();
        return measure(threshold, {});
    }
    // Ends the recording; stretch() then measures parts of it.
    void end()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        m_proc.waitForFinished();
    }
    // What sounded in the stretch of the ended recording from `fromSeconds` (counted from the
    // recorder's start) for `seconds`.
    MyHeard stretch(double fromSeconds, double seconds, const QString &threshold = QStringLiteral("1%"))
    {
        return measure(threshold, {QStringLiteral("trim"), QString::number(std::max(fromSeconds, 0.0), 'f', 3),
                                   QString::number(seconds, 'f', 3)});
    }

private:
    MyHeard measure(const QString &threshold, const QStringList &trim)
    {
        QProcess sox;
        sox.start(QStringLiteral("sox"), QStringList{QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                     QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
                                                     QStringLiteral("-c"), QStringLiteral("1"), m_file, QStringLiteral("-n")}
                                             + trim
                                             + QStringList{QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.02"), threshold,
                                                           QStringLiteral("-1"), QStringLiteral("0.05"), threshold,
                                                           QStringLiteral("stat")});
        sox.waitForFinished();
        const QString out = QString::fromUtf8(sox.readAllStandardError());
        const auto value = [&out](const char *label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(\\S+)"));
            return re.match(out).captured(1).toDouble();
        };
        return {value("Length \\(seconds\\)"), value("Rough\\s+frequency"), value("RMS\\s+amplitude")};
    }

    QString m_file;
    QProcess m_proc;
};
