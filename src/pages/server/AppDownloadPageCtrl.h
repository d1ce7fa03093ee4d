#pragma once

#include "MyQmlTask.h"
#include "SettingEntity.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The client download page ("/serverManage/app/download"): the builds the service offers, one row
// per system and branch, "Main" builds first (SettingStore::getDownloadList).
//
// rows: [{showName, depict, versionStr, picture}] — the display name and description of
// MyAppVersionType_c::getShowName, the build's version text, and its picture ("images/android.png",
// "images/windows.png", "images/logo-full.png" for any other system). `loading` is on from the
// start until the list arrived or failed (the page shows its placeholder meanwhile).
//
// download(index), the row's " 下载 ": no download entries opens the record's link, one opens
// that entry's link, several answer the selection sheet the page shows:
//   {sheet: true, title: name + " | 选择系统平台", depict: the architecture hint of Android and
//    Windows (else ""), entries: [{name, depict, link, emphasis}]}
// where only an Android "arm64" entry is emphasised; otherwise {sheet: false}.
//
// Every link leaves through openLink: only an http(s) address with a host (or mailto) reaches the
// browser; any other text, such as a file: or javascript: link a service could answer, gets the
// toast "链接无效" and a log entry.
class AppDownloadPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)

public:
    explicit AppDownloadPageCtrl(QObject *parent = nullptr) : QObject(parent) {}

    QVariantList rows() const;
    bool loading() const { return m_loading; }
    const QList<ProcedureUpdateEntity_c> &records() const { return m_records; }

    // Loads the list once more; completes when it arrived or failed.
    QCoro::Task<> load();
    Q_INVOKABLE MyQmlTask loadTask();

    static QVariantMap rowOf(const ProcedureUpdateEntity_c &record);
    static QString pictureOf(const QString &type);
    Q_INVOKABLE QVariantMap download(int index);
    // The header row: the maker's client download web site.
    Q_INVOKABLE bool openSite();
    Q_INVOKABLE static bool openLink(const QString &link);

signals:
    void rowsChanged();

private:
    QList<ProcedureUpdateEntity_c> m_records;
    bool m_loading = true;
};
