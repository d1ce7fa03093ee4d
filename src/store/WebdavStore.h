#pragma once

#include "MyLogger.h"
#include "MyStore.h"

#include <optional>

// The WebDAV store: the user's WebDAV connections and their clients.
//
// Settings rows:
//   1140001  list a connection's folder once before its first song plays ("true"/"false")
class WebdavStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool loadFilelistWhenFirstPlay READ loadFilelistWhenFirstPlay NOTIFY updated)

public:
    using MyStore::MyStore;

    static constexpr qint64 rowLoadFilelistWhenFirstPlay = 1140001;

    bool loadFilelistWhenFirstPlay() const { return m_loadFilelistWhenFirstPlay; }

    // Restores row 1140001: "true" turns the option on; anything else leaves it off.
    QCoro::Task<> initDo() override;

    // Sets the option (nothing flips it), notifies, and writes row 1140001 without waiting.
    void setLoadFilelistWhenFirstPlay(std::optional<bool> on = std::nullopt);
    // QML: the settings row's switch and tap flip the option.
    Q_INVOKABLE void toggleLoadFilelistWhenFirstPlay() { setLoadFilelistWhenFirstPlay(); }

    // The account's hand-overs (UserStore): nothing of the connections follows the account yet.
    QCoro::Task<> signIn_todo(bool isInitApp)
    {
        Q_UNUSED(isInitApp);
        co_return;
    }
    void signOut_todo() {}

    static const MyLogger &mylog();

private:
    bool m_loadFilelistWhenFirstPlay = false;
};
