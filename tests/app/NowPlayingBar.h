#pragma once

#include "RunProcess.h"

#include <QPoint>
#include <QString>

#include <algorithm>
#include <optional>

// Where the now-playing page's control bar puts its buttons in the program's window at the
// default size (a landscape window, the Default layout), read with xdotool. One design unit
// u = min(W / 1080, max(H, 700) / 1920); the page fills the window below its title bar with a
// 10-unit bottom margin. Left to right: the 150-unit rail, the row content (half of what the rail
// and the spacer leave, 30 units in on either side), whose control bar (230 units high, at the
// bottom) spaces play mode (84), previous (84), play (170), next (84) and star (84) with six equal
// gaps.
struct NowPlayingBar {
    double unit = 0;
    QPoint next;
    QPoint star;

    static std::optional<NowPlayingBar> of(const QString &window)
    {
        const QStringList geometry = QString::fromUtf8(runProcess(QStringLiteral("xdotool"),
                                                                  {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window},
                                                                  20000).out)
                                         .split(u'\n');
        const auto field = [&](const QString &name) {
            for (const QString &line : geometry)
                if (line.startsWith(name + u'='))
                    return line.mid(name.size() + 1).toDouble();
            return -1.0;
        };
        const double w = field(QStringLiteral("WIDTH")), h = field(QStringLiteral("HEIGHT"));
        if (!(w > h && h > 0))
            return std::nullopt;
        const double u = std::min(w / 1080, std::max(h, 700.0) / 1920);
        const double rowLeft = 150 * u + 30 * u;
        const double rowWidth = (w - 300 * u) / 2 - 60 * u;
        const double gap = (rowWidth - 506 * u) / 6;
        const int y = int(h - 10 * u - 115 * u);
        return NowPlayingBar{.unit = u,
                             .next = QPoint(int(rowLeft + 4 * gap + (84 + 84 + 170 + 42) * u), y),
                             .star = QPoint(int(rowLeft + 5 * gap + (84 + 84 + 170 + 84 + 42) * u), y)};
    }
};
