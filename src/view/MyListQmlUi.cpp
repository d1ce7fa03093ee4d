#include "MyListQmlUi.h"

#include "GlobalStore.h"
#include "MyListCtrlBase.h"
#include "MyListEnv.h"
#include "MyRoute.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QCoroSignal>
#include <QPointer>

QUrl MyListQmlUi::alertUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/list/MyListAlert.qml"));
}

QUrl MyListQmlUi::menuUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/list/MyListMenuSheet.qml"));
}

QCoro::Task<bool> MyListQmlUi::askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm)
{
    auto *request = new MyListAlertRequest();
    request->title = title;
    request->text = text;
    MyNavigator_c *nav = MyNavigator_c::instance();
    const QPointer<MyRouteDone> done = nav->openPopup(alertUrl(), {{QStringLiteral("request"), QVariant::fromValue(request)}});
    if (!done) {
        request->deleteLater();
        co_return false;
    }
    const int entryId = nav->stack().constLast().id;
    // Dismissed (back, a tap outside): no.
    QObject::connect(done.data(), &MyRouteDone::finished, request, [request] { request->answer(false); });
    if (!request->answered)
        co_await qCoro(request, &MyListAlertRequest::answeredChanged);
    const bool confirmed = request->confirmed;
    if (confirmed && onConfirm) {
        request->setBusy(true);
        QCoro::Task<> running = onConfirm();
        co_await std::move(running);
        request->setBusy(false);
    }
    nav->backFrom(entryId);
    request->deleteLater();
    co_return confirmed;
}

void MyListQmlUi::showMenu(const QString &title, MyListCtrlBase *list)
{
    MyNavigator_c::instance()->openPopup(menuUrl(), {{QStringLiteral("title"), title}, {QStringLiteral("list"), QVariant::fromValue(list)}});
}

void myListKitSetup()
{
    static MyListQmlUi ui;
    MyListUi::setInstance(&ui);
    static bool following = false;
    if (following)
        return;
    following = MyStoreRegistry::has<SettingStore>() || MyStoreRegistry::has<ThemeStore>();
    MyListEnv *env = MyListEnv::instance();
    if (MyStoreRegistry::has<SettingStore>()) {
        SettingStore *settings = MyStoreRegistry::find<SettingStore>();
        auto follow = [env, settings] {
            env->setListLayoutType(settings->listLayoutType());
            env->setAnimatedLevel(settings->useAnimatedLevelCode());
            env->setIsShowListMask(settings->isShowListMask());
            env->setIsShowIconInSongs(settings->isShowIconInSongs());
        };
        follow();
        QObject::connect(settings, &MyStore::updated, env, follow);
    }
    if (MyStoreRegistry::has<ThemeStore>()) {
        ThemeStore *theme = MyStoreRegistry::find<ThemeStore>();
        auto follow = [env, theme] { env->setViewSize(theme->viewWidth(), theme->viewHeight()); };
        follow();
        QObject::connect(theme, &ThemeStoreBase::viewSizeChanged, env, follow);
    }
}
