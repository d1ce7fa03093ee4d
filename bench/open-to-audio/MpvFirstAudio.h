#pragma once

// The mpv command line player as the baseline of the open-to-audio benchmarks: the time from its
// start-file event to the first advance of the playing position (first-audio.lua), through the
// null audio output. Nothing when mpv printed no figure.
#include <QCoroProcess>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <optional>
#include <vector>

inline QCoro::Task<std::optional<double>> mpvFirstAudioMs(QString script, QString address)
{
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vid=no"),
                                      QStringLiteral("--script=") + script, address});
    co_await qCoro(mpv).waitForFinished(60000);
    const QString out = QString::fromUtf8(mpv.readAllStandardOutput());
    const qsizetype at = out.indexOf(QLatin1String("open-to-audio "));
    if (at < 0) {
        std::fprintf(stderr, "mpv printed no figure: %s\n", qPrintable(out));
        co_return std::nullopt;
    }
    co_return out.mid(at + 14).section(u'\n', 0, 0).toDouble();
}

// `runs` figures of mpv after one first run that warms the caches; nothing when one failed.
inline QCoro::Task<std::optional<std::vector<double>>> mpvFirstAudioRuns(QString script, QString address, int runs)
{
    std::vector<double> figures;
    for (int i = 0; i <= runs; ++i) {
        const std::optional<double> ms = co_await mpvFirstAudioMs(script, address);
        if (!ms)
            co_return std::nullopt;
        if (i > 0)
            figures.push_back(*ms);
    }
    co_return figures;
}

// `runs` figures of one mpv process that opens the address runs + 1 times in a row, as a running
// player opens its next song (the first load warms the process and is left out); nothing when
// mpv printed fewer figures.
inline QCoro::Task<std::optional<std::vector<double>>> mpvWarmFirstAudioRuns(QString script, QString address, int runs)
{
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vid=no"),
                                      QStringLiteral("--script=") + script,
                                      QStringLiteral("--script-opts=first-audio-loads=") + QString::number(runs + 1), address});
    co_await qCoro(mpv).waitForFinished(60000 * (runs + 1));
    const QString out = QString::fromUtf8(mpv.readAllStandardOutput());
    static const QRegularExpression figure(QStringLiteral("open-to-audio ([0-9.]+)"));
    std::vector<double> figures;
    for (QRegularExpressionMatchIterator it = figure.globalMatch(out); it.hasNext();)
        figures.push_back(it.next().captured(1).toDouble());
    if (figures.size() != size_t(runs + 1)) {
        std::fprintf(stderr, "mpv printed %zu of %d figures: %s\n", figures.size(), runs + 1, qPrintable(out));
        co_return std::nullopt;
    }
    figures.erase(figures.begin());
    co_return figures;
}
