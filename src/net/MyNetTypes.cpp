/*
 * Holds the cancel token, the mapping of request failures to toast codes, and header lookups that
 * ignore letter case although the QMap keys do not.
 */
#include "MyNetTypes.h"

void MyCancelToken_c::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal goes out, so a slot that asks isCancelled() gets true and a nested
    // cancel() returns at once.
    m_cancelled = true;
    emit cancelled();
}

QByteArray MyNetResponse_c::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

MyNetError_c::MyNetError_c(MyNetErrorKind_e kind, QString detail, std::optional<int> status)
    : MyException(detail)
    , m_kind(kind)
    , m_status(status)
{
}

qint64 MyNetError_c::tipCode() const
{
    switch (m_kind) {
    case MyNetErrorKind_e::ConnectTimeout: return 7001;
    case MyNetErrorKind_e::SendTimeout: return 7002;
    case MyNetErrorKind_e::ReceiveTimeout: return 7003;
    // A status of 404 gives 404; no status gives 7004.
    case MyNetErrorKind_e::BadResponse: return m_status.value_or(7004);
    case MyNetErrorKind_e::TooLarge: return 7005;
    default: return -1;
    }
}

MyHeaderMap::const_iterator myHeaderFind(const MyHeaderMap &headers, const QString &name)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it;
    return headers.cend();
}

bool myHeaderHas(const MyHeaderMap &headers, const QString &name)
{
    return myHeaderFind(headers, name) != headers.cend();
}

void myHeaderRemove(MyHeaderMap &headers, const QString &name)
{
    // Goes on after a match, since "Host" and "host" can both be keys; erase() hands back the next
    // valid iterator.
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
}

void myHeaderSet(MyHeaderMap &headers, const QString &name, const QString &value)
{
    // insert() alone would leave an old "host" beside a new "Host".
    myHeaderRemove(headers, name);
    headers.insert(name, value);
}
