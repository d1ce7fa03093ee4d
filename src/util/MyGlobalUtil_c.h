#pragma once

#include <QCoroTask>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QUrl>

#include <optional>

// The name of the system the program runs on, as the service's client description gives it:
// kernel, distribution and its version, e.g. "linux-debian-12".
struct MySystemTypeStr_e {
    static QString getSystemTypeStr();
};

// Stateless helpers shared by every subsystem: natural order, a stable merge sort, text and
// path clean-up, the device-information text and Bilibili ids.
class MyGlobalUtil_c {
public:
    // The one random generator of the program, seeded by the platform.
    static QRandomGenerator &random() { return *QRandomGenerator::global(); }

    // The device-information text set by initDeviceInfo. Throws MyException before that.
    static QString deviceUA();
    static bool hasDeviceUA();
    // Reads the running system's description (os-release, kernel, an app-specific machine id)
    // into deviceUA. Runs once, after the first frame; a second call throws MyException.
    static QCoro::Task<> initDeviceInfo();
    // The text initDeviceInfo stores: "{name: Debian GNU/Linux, version: 12 (bookworm), ...}"
    // (the keys in a fixed order, values unquoted; it is not JSON).
    static QString readDeviceInfo();

    // Sorts stably: an element of the right half goes first only when compare(left, right) > 0.
    // compare gives a negative, zero or positive number.
    template <typename T, typename Compare>
    static QList<T> mergeSort(QList<T> list, Compare compare)
    {
        if (list.size() < 2)
            return list;
        QList<T> buffer(list.size());
        mergeSortRange(list, buffer, 0, list.size(), compare);
        return list;
    }

    // Natural order: runs of digits compare by value ("file2" < "file10"), everything else by
    // UTF-16 code unit (so "B" < "a"); equal numbers written differently ("1", "01") are ordered
    // by what follows and then by length. Digit runs of any length compare exactly.
    static int stringCompareToWithNum(QStringView a, QStringView b);
    // Removes spaces and tabs at both ends (not other white space).
    static QString removeStringBetweenSpace(const QString &text);
    // Collapses every run of "\" and every run of "/" to one.
    static QString standardPath(const QString &path);
    // The text as a URI with a scheme, or nothing.
    static std::optional<QUrl> tryParseFullUri(const QString &text);

    // Bilibili ids. Every function first removes all white space from the text; the first match
    // counts. The normal forms start with "AV", "BV" and "AU".
    static std::optional<QString> filterAvid(const QString &text);
    static std::optional<QString> filterBvid(const QString &text);
    static std::optional<QString> filterAuid(const QString &text);
    // A BV id in the text, else the BV id of its first AV id.
    static std::optional<QString> getBvidFromStr(const QString &text);
    static std::optional<qint64> getAuidFromStrToInt(const QString &text);
    // Bilibili's public AV → BV rule: av170001 → BV17x411w7KC.
    static std::optional<QString> biliAvidToBvid(const QString &text);
    // A user id: the whole text when it is a number, else its first run of digits.
    static std::optional<qint64> getBiliUidFromStr(const QString &text);
    // A favourites folder id: the whole text when it is a number, else the digits after "ml".
    static std::optional<qint64> getBiliMediaIdFromStr(const QString &text);

private:
    // Sorts list[from, to) with the split of the recursive form (at half the length, truncated)
    // but one shared buffer in place of a copy of each half.
    template <typename T, typename Compare>
    static void mergeSortRange(QList<T> &list, QList<T> &buffer, qsizetype from, qsizetype to, Compare &compare)
    {
        const qsizetype n = to - from;
        if (n < 2)
            return;
        if (n == 2) {
            if (compare(list.at(from), list.at(from + 1)) > 0)
                list.swapItemsAt(from, from + 1);
            return;
        }
        const qsizetype mid = from + n / 2;
        mergeSortRange(list, buffer, from, mid, compare);
        mergeSortRange(list, buffer, mid, to, compare);
        qsizetype i = from, j = mid, k = from;
        while (i < mid && j < to) {
            if (compare(list.at(i), list.at(j)) > 0)
                buffer[k++] = std::move(list[j++]);
            else
                buffer[k++] = std::move(list[i++]);
        }
        while (i < mid)
            buffer[k++] = std::move(list[i++]);
        while (j < to)
            buffer[k++] = std::move(list[j++]);
        for (qsizetype m = from; m < to; ++m)
            list[m] = std::move(buffer[m]);
    }
};

class QObject;
// Deletes the object while the application still stands, at the start of its destructor (last
// made, first deleted). For objects parented to the application that own worker threads, such
// as a network manager's: deleted among the application's children they could still deliver an
// event to an application already gone.
void myDeleteBeforeAppEnds(QObject *object);

// URL and path helpers. Separators of paths are "/" and "\".
QString urlLtrim(const QString &url);   // removes every "/" at the start
QString urlRtrim(const QString &url);   // removes every "/" at the end
QString urlJoinPath(const QString &a, const QString &b);   // exactly one "/" between them
// The text after the first two separators in a row up to the next separator (it may keep a
// port or user information, and is empty for "file:///x"); nothing without two in a row.
std::optional<QString> getUrlHost(const QString &url);
// The text up to the first "/" after the first "//"; the whole text when no "/" follows.
std::optional<QString> getUrlOrigin(const QString &url);
// The last path segment without trailing separators ("a/b/" → "b"); with removeEXT, without
// the extension that getFileNameEXT finds.
QString getFileName(const QString &path, bool removeEXT = false);
// The extension of the last path segment, without the point: "a/b.mp3" → "mp3"; nothing for
// "my.dir/song", ".hidden" and "a.b.".
std::optional<QString> getFileNameEXT(const QString &path);
// The text up to and including the last separator before the last segment ("a/b/" → "a/");
// the whole text when there is none.
QString getFileDirPath(const QString &path);
// The sum of the sizes of the files below the folder, links not followed, counted on a worker
// thread. A missing folder gives 0; an error while listing gives the sum so far (and a log).
QCoro::Task<qint64> getDirSize(QString folder);
