#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>

// One row of a list's "更多" menu: a settings-list row (leading icon, title, second line,
// emphasis, right-arrow mark, tap) or the jump strip ("滚动到", its buttons in `jumpTargets`).
struct MyListMenuRow_c {
    QString id;              // what the row is: "add", "remove", "multi", "top", "jump", "down",
                             // "save", "cancel", "download", or a list's own id
    QString title;
    QString subtitle;        // the second line; may be empty
    QString svgName;         // a tinted svg icon (leaderSvgName), or
    QString svgImg;          // a coloured svg picture (leaderSvgImg)
    bool emphasis = false;   // drawn in the main text style
    bool pointRight = false; // the right-arrow mark
    QString rightText;       // a text at the right end (a current value); may be empty
    QList<int> jumpTargets;  // the jump strip's targets (id "jump" only)
    std::function<void()> onTap;          // none: the row has no tap
    std::function<void(int)> onJump;      // the jump strip's button tap, given its target

    bool hasTap() const { return bool(onTap); }
};

// The rows of the menu ("menuController" of a list store): the sheet titled "更多" shows them.
class MyListMenuModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        SvgNameRole,
        SvgImgRole,
        EmphasisRole,
        PointRightRole,
        HasTapRole,
        JumpTargetsRole,
        RightTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<MyListMenuRow_c> &rows() const { return m_rows; }
    // Replaces every row (a model reset: the menu is built fresh on each opening).
    void setRows(QList<MyListMenuRow_c> rows);
    // The titles in order (for tests and logs).
    QStringList titles() const;
    // The row with this id, or nullptr.
    const MyListMenuRow_c *find(const QString &id) const;

    // Row `row` as a plain object (the roles by name), for views that build their own rows.
    Q_INVOKABLE QVariantMap rowAt(int row) const;
    // A tap on row `row`; nothing for a row without tap.
    Q_INVOKABLE void tap(int row);
    // A tap on the jump strip's button `target` of row `row`.
    Q_INVOKABLE void jump(int row, int target);

signals:
    void countChanged();

private:
    QList<MyListMenuRow_c> m_rows;
};
