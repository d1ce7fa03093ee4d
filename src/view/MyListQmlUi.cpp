#include "MyListQmlUi.h"

#include "GlobalStore.h"
#include "MyListCtrlBase.h"
#include "MyListEnv.h"
#include "MyAlert.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MySheet.h"
#include "MyTask.h"
#include "SettingStore.h"
#include "ThemeStore.h"

#include <QPointer>

QUrl MyListQmlUi::menuContentUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/list/MyListMenuContent.qml"));
}

namespace {

// The confirm button's work: the list's action while the dialog stays, then the dialog closes.
QCoro::Task<> confirmAndClose(std::shared_ptr<bool> confirmed, std::function<QCoro::Task<>()> onConfirm, QPointer<MyAlert_c> dialog)
{
    *confirmed = true;
    if (onConfirm) {
        QCoro::Task<> running = onConfirm();
        co_await std::move(running);
    }
    if (dialog)
        dialog->close(true);
}

} // namespace

QCoro::Task<bool> MyListQmlUi::askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm)
{
    auto confirmed = std::make_shared<bool>(false);
    MyAlertOpt opt;
    opt.contentStr = text;
    opt.onConfirmAsync = MyHandler_c<MyAlert_c *>(
        [confirmed, onConfirm](MyAlert_c *dialog) { return confirmAndClose(confirmed, onConfirm, QPointer<MyAlert_c>(dialog)); });
    QCoro::Task<QVariant> asking = MyPopup::showGetAlert(title, std::move(opt));
    co_await std::move(asking);
    co_return *confirmed;
}

void MyListQmlUi::showMenu(const QString &title, MyListCtrlBase *list)
{
    const auto sheet = myMakeCall<MySheet_c>(QVariant(menuContentUrl()));
    sheet->setTitle(title, QString(), false);   // the content's settings block shows it
    sheet->setContentProperties({{QStringLiteral("list"), QVariant::fromValue(list)}});
    myDetach([](std::shared_ptr<MySheet_c> s) -> QCoro::Task<> { co_await s->open(MySheet_c::frameUrl()); }(sheet),
             QStringLiteral("列表菜单"));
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
