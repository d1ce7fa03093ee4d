#pragma once

#include "LyricEntity.h"
#include "MyQmlTask.h"

#include <QObject>
#include <QVariant>

// The form of a lyric's information (AddLyricPage.qml "创建歌词", EditLyricPage.qml
// "修改歌词信息"): a working copy of the record, access 200/0 and copyright 10/20 switched at
// once, and the texts checked only on saving, by length in UTF-16 code units (QString::size):
//   name    1 to 1000   "歌词名称 不符合要求, 限制1 ~ 1000个字符"
//   artist  0 to 100    "艺术家 不符合要求, 限制0 ~ 100个字符"
//   depict  0 to 255    "歌词描述 不符合要求, 限制0 ~ 255个字符"
// A failed check shows its toast and sends nothing; fields accepted before it stay in the copy.
// Add: the service creates the lyric (empty text), the user's lyrics are reloaded and the page
// closes with true. Edit: the service takes the new information and the page closes with the
// edited record. A refusal shows the service's text and the page stays.
class LyricFormCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEdit READ isEdit WRITE setIsEdit NOTIFY recordChanged)
    Q_PROPERTY(QString name READ name NOTIFY recordChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY recordChanged)
    Q_PROPERTY(QString depict READ depict NOTIFY recordChanged)
    Q_PROPERTY(int access READ access WRITE setAccess NOTIFY recordChanged)
    Q_PROPERTY(int copyright READ copyright WRITE setCopyright NOTIFY recordChanged)
    Q_PROPERTY(QString accessTip READ accessTip NOTIFY recordChanged)
    Q_PROPERTY(QString copyrightTip READ copyrightTip NOTIFY recordChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit LyricFormCtrl(QObject *parent = nullptr);

    // A new record: lrcid -1, access 200, copyright 10, all else empty.
    static LyricEntity_c newRecord();
    // Whether a text's length in UTF-16 code units lies within [min, max].
    static bool fits(const QString &text, int min, int max);

    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on);
    // The route argument: a LyricEntity_c starts the edit from a copy of it; anything else from a
    // new record.
    Q_INVOKABLE void load(const QVariant &argument);
    const LyricEntity_c &record() const { return m_record; }

    QString name() const { return m_record.name; }
    QString artist() const { return m_record.artist; }
    QString depict() const { return m_record.depict; }
    int access() const { return int(m_record.access); }
    void setAccess(int v);
    int copyright() const { return int(m_record.copyright); }
    void setCopyright(int v);
    // "所有人都可以访问" (200), "只有自己可以访问" (0), "" otherwise.
    QString accessTip() const;
    // "这个歌词是我制作的！" (10), "这个歌词是别人制作的，且允许我转载" (20), "" otherwise.
    QString copyrightTip() const;
    bool saving() const { return m_saving; }

    // The button: checks, sends, and on success closes the page with its result (MyRoute_c::back).
    // Whether it closed.
    QCoro::Task<bool> saveDo(QString name, QString artist, QString depict);
    Q_INVOKABLE MyQmlTask save(const QString &name, const QString &artist, const QString &depict)
    {
        return saveDo(name, artist, depict);
    }

signals:
    void recordChanged();
    void savingChanged();

private:
    QCoro::Task<bool> sendDo();

    bool m_isEdit = false;
    bool m_saving = false;
    LyricEntity_c m_record = newRecord();
};
