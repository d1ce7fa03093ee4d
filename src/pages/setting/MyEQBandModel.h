#pragma once

#include "MyEQConfig.h"

#include "MyModelRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The band rows of the equaliser page, over the list the page shows (the current preset's
// bands, or the edit's working copy). Roles: frequency, gain (dB), frequencyText (two decimals,
// the row's leading text and the slider's label), gainText (two decimals).
class MyEQBandModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { FrequencyRole = Qt::UserRole + 1, GainRole, FrequencyTextRole, GainTextRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_bands.size()); }
    const QList<MyEQConfigItem_c> &bands() const { return m_bands; }
    // Shows `bands`: an equal list changes nothing; a list of the same length redraws the rows
    // that differ; any other list resets the model.
    void setBands(QList<MyEQConfigItem_c> bands);

    // Every row as a map of its roles and "row" (for a list store made in QML).
    Q_INVOKABLE QVariantList rows() const { return myModelRows(*this); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<MyEQConfigItem_c> m_bands;
};
