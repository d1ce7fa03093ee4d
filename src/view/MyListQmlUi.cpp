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

#include <QCoroSignal>
#include <QPointer>

QUrl MyListQmlUi::menuContentUrl()
{
    return QUrl(QStringLiteral("qrc:/Tesselo/Components/global/list/MyListMenuContent.qml"));
}

// What a question and its confirm button's work share: whether the button was pressed and
// whether its work still runs.
class MyListConfirmState : public QObject {
    Q_OBJECT
public:
    bool confirmed = false;
    bool running = false;
signals:
    void finished();
};

namespace {

// The confirm button's work: the list's action while the dialog stays, then the dialog closes.
QCoro::Task<> confirmAndClose(std::shared_ptr<MyListConfirmState> state, std::function<QCoro::Task<>()> onConfirm,
                              QPointer<MyAlert_c> dialog)
{
    state->confirmed = true;
    if (onConfirm) {
        state->running = true;
        QCoro::Task<> running = onConfirm();
        co_await std::move(running);
        state->running = false;
        emit state->finished();
    }
    if (dialog)
        dialog->close(true);
}

} // namespace

// The answer comes once the confirm button's work has ended, also when the dialog was dismissed
// while it ran: the asker's hooks write into the asker's frame, and its lock holds until then.
QCoro::Task<bool> MyListQmlUi::askAlert(QString title, QString text, std::function<QCoro::Task<>()> onConfirm)
{
    auto state = std::make_shared<MyListConfirmState>();
    MyAlertOpt opt;
    opt.contentStr = text;
    opt.onConfirmAsync = MyHandler_c<MyAlert_c *>(
        [state, onConfirm](MyAlert_c *dialog) { return confirmAndClose(state, onConfirm, QPointer<MyAlert_c>(dialog)); });
    QCoro::Task<QVariant> asking = MyPopup::showGetAlert(title, std::move(opt));
    co_await std::move(asking);
    if (state->running)
        co_await qCoro(state.get(), &MyListConfirmState::finished);
    co_return state->confirmed;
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

#include "MyListQmlUi.moc"
