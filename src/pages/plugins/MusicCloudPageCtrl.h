#pragma once

#include "MusicCloudListCtrl.h"

#include <QObject>
#include <QQmlParserStatus>

#include <memory>

// The music-cloud page "音乐云盘" (route "/plugins/cloud"): the user's root folder in a
// music-cloud list with uploads, the menu and editing, made when the page is.
//
//   start     the playing mark; the root folder read from the service: its rows shown once read
//             (a failure leaves the empty view); the shimmer then goes
//   remove    (ticked rows, ascending) without a loaded folder the toast "请刷新文件列表后重试";
//             else the files are deleted on the service in one request, the rows go (from the
//             last up) with their sizes, and the edit is saved (the folder written); false always
//   save      the rows in their order become the folder's files (files uploaded meanwhile stay
//             in front); the folder is written whatever
//             changed; its views are told; the write's result ends edit mode or keeps it
//   reloads   a reload after an upload run shows its rows while the list is not in edit mode
class MusicCloudPageCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *store READ store CONSTANT)
    Q_PROPERTY(MusicCloudListCtrl *list READ list CONSTANT)

public:
    explicit MusicCloudPageCtrl(QObject *parent = nullptr);
    ~MusicCloudPageCtrl() override;

    MusicCloudListStore *store() const { return m_store.get(); }
    MusicCloudListCtrl *list() const { return m_list.get(); }

    // The page's list store: empty, the user's layout, whole-list shimmer on.
    static std::unique_ptr<MusicCloudListStore> createController();

    QCoro::Task<bool> removeRows(QList<int> ascending);
    QCoro::Task<bool> saveRows(QList<MusicCloudListItem_c> rows, std::optional<QList<MusicCloudListItem_c>> backup);
    // The folder's new file list: the rows' files in their order, after the files of `held` (the
    // folder now) that neither the rows nor the backup of edit mode know.
    static QList<MusicCloudFileEntity_c> filesToSave(const QList<MusicCloudListItem_c> &rows,
                                                    const std::optional<QList<MusicCloudListItem_c>> &backup,
                                                    const QList<MusicCloudFileEntity_c> &held);
    // The start of the store (its onInit): the mark, then the first read.
    QCoro::Task<> start();

private:
    std::unique_ptr<MusicCloudListStore> m_store;
    std::unique_ptr<MusicCloudListCtrl> m_list;
};
