/*
 * Lists equaliser presets and marks the current one. setPages() replaces presets and index
 * together inside one reset, so data() never mixes old and new.
 */
#include "MyEQPresetModel.h"

void MyEQPresetModel::setPages(QList<MyEQConfigPage_c> pages, int current)
{
    // A changed index alone also gets past this test and resets the model, which refreshes
    // isCurrent on the rows.
    if (pages == m_pages && current == m_current)
        return;
    // Compared before the move, while m_pages still has its old size.
    const bool countChange = pages.size() != m_pages.size();
    beginResetModel();
    m_pages = std::move(pages);
    m_current = current;
    endResetModel();
    if (countChange)
        emit countChanged();
}

int MyEQPresetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant MyEQPresetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MyEQConfigPage_c &p = m_pages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return p.name;
    case BandCountRole: return int(p.list.size());
    case TagRole: return u' ' + QString::number(p.list.size()) + u' ';
    case IsCurrentRole: return index.row() == m_current;
    }
    return {};
}

QHash<int, QByteArray> MyEQPresetModel::roleNames() const
{
    return {{NameRole, "name"}, {BandCountRole, "bandCount"}, {TagRole, "tag"}, {IsCurrentRole, "isCurrent"}};
}
