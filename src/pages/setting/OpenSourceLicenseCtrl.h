#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The licences page ("/setting/openSourceLicense"): the text "file/openSourceLicense.md" that the
// build writes beside the program's data (<program folder>/../share/tesselo/). `text` is "空空如也~"
// until the file has been read; the file is read and cut into fragments on a worker, so the page
// stays responsive however long the text is: `fragments` are consecutive stretches of it (a heading, or
// up to fragmentLines lines of one licence), each laid out only when the list shows it. A file that
// cannot be read leaves "空空如也~".
class OpenSourceLicenseCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QStringList fragments READ fragments NOTIFY textChanged)

public:
    explicit OpenSourceLicenseCtrl(QObject *parent = nullptr) : QObject(parent) {}

    static inline const QString emptyText = QStringLiteral("空空如也~");
    static constexpr int fragmentLines = 40;

    static QString licenseFilePath();
    // The file's text, or nothing when it cannot be read.
    static std::optional<QString> readLicenseText(const QString &path);
    // Markdown cut into fragments that are Markdown on their own: a new fragment at every heading, and
    // an indented code block cut every fragmentLines lines.
    static QStringList splitForView(const QString &markdown);

    QString text() const { return m_text; }
    QStringList fragments() const { return m_fragments; }

    // Reads the file (from `path`, else licenseFilePath()) and completes when the text is set.
    QCoro::Task<> load(QString path = {});
    Q_INVOKABLE void start();

signals:
    void textChanged();

private:
    QString m_text = emptyText;
    QStringList m_fragments{emptyText};
};
