/*
 * Gates handed-over paths on m_open: they either go straight out through send or wait in m_held
 * until open() or takeHeld() empties it.
 */
#include "MyShareIntake.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyTask.h"
#include "PlaylistStore.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyShareIntake"));
    return logger;
}

} // namespace

MyShareIntake &MyShareIntake::instance()
{
    static MyShareIntake intake;
    return intake;
}

void MyShareIntake::hold()
{
    m_open = false;
}

void MyShareIntake::open()
{
    // Set before the loop, so a hand-over made during a delivery is sent and not left waiting in
    // m_held.
    m_open = true;
    const QList<QStringList> held = takeHeld();
    for (const QStringList &paths : held)
        send(paths);
}

void MyShareIntake::receive(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (m_open) {
        send(paths);
        return;
    }
    // Appends the whole list as one entry: hand-overs of 3 and 1 paths later make two deliveries,
    // not one of 4.
    m_held << paths;
    mylog().info(MyLogItem(QStringLiteral("held until the start-up settles"),
                           QStringList{QString::number(paths.size()) + QStringLiteral(" paths")}));
}

QList<QStringList> MyShareIntake::takeHeld()
{
    return std::exchange(m_held, {});
}

void MyShareIntake::send(const QStringList &paths)
{
    // A set deliver replaces the play queue entirely, so the store need not be registered.
    if (deliver) {
        deliver(paths);
        return;
    }
    if (!MyStoreRegistry::has<PlaylistStore>()) {
        mylog().warning(MyLogItem(QStringLiteral("no play queue for handed files"), paths));
        return;
    }
    myDetach(GlobalStore::playlist_s()->playShareList(paths), QStringLiteral("playShareList"), mylog());
}
