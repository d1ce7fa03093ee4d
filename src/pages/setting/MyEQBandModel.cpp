/*
 * Feeds equaliser bands to a view, signalling as little change as possible. setBands() swaps the
 * list and data() reads the rows from it.
 */
#include "MyEQBandModel.h"

void MyEQBandModel::setBands(QList<MyEQConfigItem_c> bands)
{
    if (bands == m_bands)
        return;
    if (bands.size() == m_bands.size()) {
        // The new list is in place before any signal, so a view that reads back gets new values.
        // If only row 3 of 10 differs, one dataChanged goes out.
        const QList<MyEQConfigItem_c> before = std::exchange(m_bands, std::move(bands));
        for (int i = 0; i < count(); ++i)
            if (!(before[i] == m_bands[i]))
                emit dataChanged(index(i), index(i));
        return;
    }
    beginResetModel();
    m_bands = std::move(bands);
    endResetModel();
    // Reached only when the lengths differ, so the count really changed.
    emit countChanged();
}

int MyEQBandModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant MyEQBandModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MyEQConfigItem_c &b = m_bands.at(index.row());
    switch (role) {
    case FrequencyRole: return b.centerFrequency;
    case GainRole: return b.gain;
    case Qt::DisplayRole:
    case FrequencyTextRole: return MyEQConfigItem_c::fixed2(b.centerFrequency);
    case GainTextRole: return MyEQConfigItem_c::fixed2(b.gain);
    }
    return {};
}

QHash<int, QByteArray> MyEQBandModel::roleNames() const
{
    return {{FrequencyRole, "frequency"}, {GainRole, "gain"}, {FrequencyTextRole, "frequencyText"}, {GainTextRole, "gainText"}};
}
