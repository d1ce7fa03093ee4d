/*
 * Collects the text of a release form and publishes it as up to three version records. The page
 * edits the text holders directly through fields(), so doAddVersion() reads the current text from
 * them without a separate submit step. It first checks the version code, then prepares the builds,
 * then posts them one after another. One record object is reused for the posts: the common values
 * are set once, and type, branch and download entries are replaced for each build.
 */
#include "ServerAppVersionCtrl.h"

#include "GlobalStore.h"
#include "MyAboutConfig.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "SettingStore.h"

#include <QPointer>

ServerAppVersionCtrl::ServerAppVersionCtrl(QObject *parent) : QObject(parent)
{
    // Children, so that the views never take them for their own.
    for (MyTextHolder *holder : {&name, &version, &versionStr, &depict, &androidArm64, &androidArm32, &androidX64,
                                 &androidQrb7, &desktop, &log})
        holder->setParent(this);
}

QVariantList ServerAppVersionCtrl::fields()
{
    // The holder is passed as a plain QObject pointer, which is what lets a QVariantMap carry it
    // to QML; edits there land in the member itself, not in a copy.
    const auto field = [](const QString &label, MyTextHolder *holder, bool multiline = false) {
        return QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("holder"), QVariant::fromValue<QObject *>(holder)},
                           {QStringLiteral("multiline"), multiline}};
    };
    return {field(QStringLiteral("[name] 名称"), &name),
            field(QStringLiteral("[version] 版本号"), &version),
            field(QStringLiteral("[versionStr] 版本号显示"), &versionStr),
            field(QStringLiteral("[depict] 描述"), &depict),
            field(QStringLiteral("[Android - Main - arm64] 下载链接"), &androidArm64),
            field(QStringLiteral("[Android - Main - arm32] 下载链接"), &androidArm32),
            field(QStringLiteral("[Android - Main - x64] 下载链接"), &androidX64),
            field(QStringLiteral("[Android - QRB7] 下载链接"), &androidQrb7),
            field(QStringLiteral("[") + ProcedureUpdateEntity_c::runningSystemType + QStringLiteral(" - Main] 下载链接"), &desktop),
            field(QStringLiteral("[log] 更新日志"), &log, true)};
}

void ServerAppVersionCtrl::setImportant(bool on)
{
    // Without a real change no signal is sent, which keeps a two-way binding from triggering
    // itself again.
    if (m_important == on)
        return;
    m_important = on;
    emit flagsChanged();
}

void ServerAppVersionCtrl::setNecessary(bool on)
{
    if (m_necessary == on)
        return;
    m_necessary = on;
    emit flagsChanged();
}

QCoro::Task<int> ServerAppVersionCtrl::doAddVersion()
{
    // Checked before anything is built or sent, so a text such as "1.2" ends the action with 0
    // records posted.
    const std::optional<qint64> code = MyParse_c::tryParseInt(version.text());
    if (!code) {
        MyPopup::showSWinToast(QStringLiteral("version to Int error"));
        co_return 0;
    }
    ProcedureUpdateEntity_c record;
    record.name = name.text();
    record.version = *code;
    record.version_str = versionStr.text();
    record.depict = depict.text();
    record.log = log.text();
    record.link = MyAboutConfig::downloadUrl;
    record.access = 200;
    // Both flags are encoded as 100 for on and 200 for off; with the form's initial state
    // important is sent as 100 and necessary as 200.
    record.important = m_important ? 100 : 200;
    record.necessary = m_necessary ? 100 : 200;

    // An empty entries list is the sign to skip the build, so a build is either complete or not
    // sent at all.
    struct Build {
        QString type;
        QString branch;
        QList<ProcedureUpdateDownlistEntity_c> entries;   // empty: a link is missing
        QString missing;                                  // the toast then
    };
    QList<Build> builds;
    // All three links are needed together: with arm64 and x64 given but arm32 empty, the list
    // stays empty and no Android main record goes out. The entry name "arm64" has to keep its
    // spelling, as AppDownloadPageCtrl::download() compares against it to emphasise the entry.
    const QString arm64 = androidArm64.text(), arm32 = androidArm32.text(), x64 = androidX64.text();
    builds << Build{QStringLiteral("android"), QStringLiteral("Main"),
                    arm64.isEmpty() || arm32.isEmpty() || x64.isEmpty()
                        ? QList<ProcedureUpdateDownlistEntity_c>{}
                        : QList<ProcedureUpdateDownlistEntity_c>{{QStringLiteral("arm64"), QStringLiteral("支持绝大多数设备"), arm64},
                                                                 {QStringLiteral("x86_64"), QStringLiteral("一般用于模拟器和一些旧平板"), x64},
                                                                 {QStringLiteral("arm32"), QStringLiteral("一般用于一些旧手机"), arm32}},
                    QStringLiteral("android Main need linke")};
    // One link that covers every architecture becomes a list with one entry, which
    // AppDownloadPageCtrl::download() opens directly without a selection sheet.
    const auto single = [](const QString &link) {
        return link.isEmpty() ? QList<ProcedureUpdateDownlistEntity_c>{}
                              : QList<ProcedureUpdateDownlistEntity_c>{{QStringLiteral("all"), QStringLiteral("支持绝大多数平台"), link}};
    };
    builds << Build{QStringLiteral("android"), QStringLiteral("QRB7"), single(androidQrb7.text()),
                    QStringLiteral("android QRB7 need linke")};
    builds << Build{ProcedureUpdateEntity_c::runningSystemType, QStringLiteral("Main"), single(desktop.text()), {}};

    // The form can be closed during a post. The builds were copied out of the holders beforehand,
    // so the loop itself needs no member.
    QPointer<ServerAppVersionCtrl> self(this);
    int posted = 0;
    for (const Build &build : std::as_const(builds)) {
        if (build.entries.isEmpty()) {
            MyPopup::showSWinToast(build.missing);
            // Skipping does not count as a failure; the remaining builds still get their turn.
            continue;
        }
        record.type = build.type;
        record.branch = build.branch;
        record.downlist = build.entries;
        // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
        QCoro::Task<bool> posting = GlobalStore::setting_s()->postAddVersion(record);
        const bool ok = co_await std::move(posting);
        // A failure stops the loop but takes nothing back: if the first post succeeds and the
        // second fails, the answer is 1 and the third build is not sent.
        if (!ok || !self)
            co_return posted;
        ++posted;
    }
    // Reached only if no post failed, so a count of 0 here means that every build was skipped for
    // want of a link.
    MyPopup::showSWinToast(posted > 0 ? QStringLiteral("添加成功") : QStringLiteral("没有可发布的版本"));
    co_return posted;
}

MyQmlTask ServerAppVersionCtrl::doAddVersionTask()
{
    // Wraps the int result in the QVariant that the QML task carries. The guarded pointer is a
    // parameter so that it lives in the coroutine's frame and not in the short-lived closure.
    return [](QPointer<ServerAppVersionCtrl> self) -> QCoro::Task<QVariant> {
        if (!self)
            co_return QVariant();
        co_return co_await self->doAddVersion();
    }(this);
}
