#pragma once

#include "LyricEntity.h"

#include <QAbstractListModel>

// The lines of one lyric text as the scrolling lyric view shows them. Roles:
//   content       the line's text, as stored
//   shown         the text a row lays out: shownText of the line
//   time          seconds; -1 for a line without a time of its own
//   isTranslate   the line is the translation of the line before it: it has no translation
//                 itself, it is not the first, and its time is -1 or the line before's
//   hasTranslate  the next line is this line's translation (its time is -1 or this line's)
// A text with the same lines as the one shown changes nothing.
class LyricLinesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ContentRole = Qt::UserRole + 1, TimeRole, IsTranslateRole, HasTranslateRole, ShownRole };

    // The most characters of one line that a view lays out. Laying out a wrapped text costs
    // about its length squared where it has no place to break (a line of one repeated letter):
    // a line of megabytes, as a stranger's lyric may hold, would hold the event loop for minutes.
    static constexpr qsizetype maxShownChars = 500;
    // The line itself, or the first maxShownChars characters of a longer one (never half of a
    // surrogate pair) and "…".
    static QString shownText(const QString &line);

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_lines.size()); }
    const QList<LyricSrcItemEntity_c> &lines() const { return m_lines; }
    void setLines(const QList<LyricSrcItemEntity_c> &lines);

    // The rules of the roles, for the views and the tests.
    static bool hasTranslate(const QList<LyricSrcItemEntity_c> &lines, qsizetype i);
    static bool isTranslate(const QList<LyricSrcItemEntity_c> &lines, qsizetype i);
    Q_INVOKABLE double timeAt(int i) const { return i >= 0 && i < m_lines.size() ? m_lines[i].time : -1; }
    // Where a tap on line i seeks, in milliseconds: its time less the offset (an untimed line, or
    // one the offset moves before the start, takes the nearest timed line above it; without one
    // the time stays), plus 50 ms so that the tapped line is current at the next tick; the
    // whole milliseconds toward zero.
    Q_INVOKABLE qint64 seekMsOf(int i, double offset) const;

signals:
    void countChanged();

private:
    QList<LyricSrcItemEntity_c> m_lines;
};
