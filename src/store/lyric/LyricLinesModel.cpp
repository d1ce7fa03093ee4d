/*
 * Serves the lines of one lyric to the views as a flat list model. setLines replaces the whole
 * list by a model reset, and data() then answers each role from that list. The translation roles
 * are not stored: they are worked out on each read from a line's time and its neighbours' times.
 */
#include "LyricLinesModel.h"

int LyricLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

bool LyricLinesModel::hasTranslate(const QList<LyricSrcItemEntity_c> &lines, qsizetype i)
{
    if (i < 0 || i + 1 >= lines.size())
        return false;
    return lines[i + 1].time == -1 || lines[i + 1].time == lines[i].time;
}

bool LyricLinesModel::isTranslate(const QList<LyricSrcItemEntity_c> &lines, qsizetype i)
{
    if (i < 1 || i >= lines.size() || hasTranslate(lines, i))
        return false;
    return lines[i].time == -1 || lines[i].time == lines[i - 1].time;
}

QString LyricLinesModel::shownText(const QString &line)
{
    if (line.size() <= maxShownChars)
        return line;
    qsizetype cut = maxShownChars;
    // When character 500 is the first half of a surrogate pair, the cut moves to 499 so that the
    // pair is dropped whole.
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    return line.first(cut) + u'…';
}

QVariant LyricLinesModel::data(const QModelIndex &index, int role) const
{
    const int i = index.row();
    if (!index.isValid() || i < 0 || i >= m_lines.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case ContentRole: return m_lines[i].content;
    case TimeRole: return m_lines[i].time;
    case IsTranslateRole: return isTranslate(m_lines, i);
    case HasTranslateRole: return hasTranslate(m_lines, i);
    case ShownRole: return shownText(m_lines[i].content);
    default: return {};
    }
}

QHash<int, QByteArray> LyricLinesModel::roleNames() const
{
    return {{ContentRole, "content"}, {TimeRole, "time"}, {IsTranslateRole, "isTranslate"}, {HasTranslateRole, "hasTranslate"},
            {ShownRole, "shown"}};
}

void LyricLinesModel::setLines(const QList<LyricSrcItemEntity_c> &lines)
{
    if (lines == m_lines)
        return;
    // Compared before the assignment below, after which both sizes would be equal.
    const bool countChanges = lines.size() != m_lines.size();
    beginResetModel();
    m_lines = lines;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

qint64 LyricLinesModel::seekMsOf(int i, double offset) const
{
    if (i < 0 || i >= m_lines.size())
        return 0;
    double t = m_lines[i].time - offset;
    if (t < 0) {
        for (int j = i - 1; j >= 0; --j) {
            if (m_lines[j].time >= 0) {
                t = m_lines[j].time - offset;
                break;
            }
        }
    }
    // A line at 12.5 s with offset 0.5 gives 12050. An untimed line below one at 10 s gives 10050
    // with offset 0.
    return qint64(t * 1000 + 50);
}
