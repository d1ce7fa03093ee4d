#pragma once

#include "MyRoute.h"

// Guard of "/setting/lyric/barrageStyle": the page always opens; when it closes, the floating
// lyric is told that its style may have changed (MyBarrageOverlay::notifyStyleChanged).
class LyricBarrageStyleMiddleware_c : public MyRouteMiddleware {
public:
    static inline const QString name = QStringLiteral("LyricBarrageStyleMiddleware_c");

    std::optional<QString> redirect(const QString &) override { return std::nullopt; }
    void onPageDispose() override;
};
