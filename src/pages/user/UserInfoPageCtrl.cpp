/*
 * Reloads the signed-in user's profile, changes the avatar, and turns experience and sex numbers
 * into display values. The coroutines read and write the record held by the user store and keep no
 * copy in the controller. The display helpers are static and depend only on their arguments and
 * the level table.
 */
#include "UserInfoPageCtrl.h"

#include "GlobalStore.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PlaylistFavory.h"
#include "PlaylistStore.h"
#include "UserStore.h"

QCoro::Task<bool> UserInfoPageCtrl::reflush()
{
    UserStore *user = GlobalStore::user_s();
    if (!user->isLogin()) {
        MyPopup::showSWinToast(QStringLiteral("请登录账号"));
        co_return false;
    }
    if (!co_await user->getUserInfo(MyLoadPlain_e::NetOrCache, false))
        co_return false;
    co_return co_await GlobalStore::playlist_s()->favory()->load_playlist_favory();
}

QCoro::Task<bool> UserInfoPageCtrl::changeIcon(QString iconText)
{
    UserStore *user = GlobalStore::user_s();
    // A copy, not a reference: the update below overwrites the icon in the record, and the
    // rollback needs the old value.
    const MySrc_c<MySrcInfo_c> before = user->userInfo().icon;
    const MySrc_c<MySrcInfo_c> picked = UserDataEntity_c::iconFrom(iconText);
    user->updateUserInfo([&](UserDataEntity_c &u) { u.icon = picked; });
    const UserDataEntity_c &now = user->userInfo();
    const bool ok = co_await user->post_setInfo(picked.toString(), now.motto, now.sex);
    // Guards a pick made during the await: if B is refused after C was picked, the record holds C
    // and stays as it is.
    if (!ok && user->userInfo().icon == picked)
        user->updateUserInfo([&](UserDataEntity_c &u) { u.icon = before; });
    co_return ok;
}

void UserInfoPageCtrl::onImagePicked(const QString &iconText)
{
    myDetach(changeIcon(iconText), QStringLiteral("change the avatar"), UserStore::mylog());
}

QString UserInfoPageCtrl::expText(qint64 experience, qint64 level)
{
    return QString::number(experience) + QStringLiteral(" / ") + QString::number(UserStore::getLeveNeedExp(level));
}

double UserInfoPageCtrl::expProgress(qint64 experience, qint64 level)
{
    if (experience < 1)
        return 0;
    // The casts keep the fraction: 150 experience of 200 needed gives 0.75, and 250 of 200 is cut
    // to 1.0.
    return std::min(1.0, double(experience) / double(UserStore::getLeveNeedExp(level)));
}

QString UserInfoPageCtrl::sexText(qint64 sex)
{
    if (sex == 1)
        return MyViewStr_e::sex_boy();
    if (sex == 2)
        return MyViewStr_e::sex_girl();
    return QString();
}
