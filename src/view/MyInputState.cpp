/*
 * Runs the text of an input through one check that updates the format flag and the character count
 * and signals only real changes. Typed text enters by flushInput, which writes it to the holder
 * and then announces it; text put into the holder from elsewhere arrives through the textChanged
 * connection.
 */
#include "MyInputState.h"

void MyInputState::setHolder(MyTextHolder *holder)
{
    if (holder == m_holder)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = holder;
    // A text the page puts into the holder (a derived address, a reset) is checked as typed text is.
    if (m_holder)
        connect(m_holder, &MyTextHolder::textChanged, this, [this] {
            // Changes before start are ignored, since start reads the holder's text itself.
            if (m_started && m_holder)
                check(m_holder->text());
        });
    emit holderChanged();
}

void MyInputState::setRegex(const QRegularExpression &regex)
{
    if (regex == m_regex)
        return;
    m_regex = regex;
    emit regexChanged();
}

void MyInputState::setCountMaxLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    emit countMaxLimitChanged();
    // counterText is notified by countChanged, so a new limit must emit it though the count stays.
    emit countChanged();
}

QString MyInputState::counterText() const
{
    return m_limit < 0 ? QString() : QString::number(m_count) + u'/' + QString::number(m_limit);
}

bool MyInputState::matches(const QRegularExpression &regex, const QString &text)
{
    if (regex.pattern().isEmpty())
        return true;
    return regex.isValid() && regex.match(text).hasMatch();
}

void MyInputState::flushInput(const QString &text)
{
    if (m_holder)
        m_holder->setText(text);
    // Needed when there is no holder; if the holder's signal has already led to a check, this one
    // finds nothing changed and emits nothing.
    check(text);
    emit inputChanged(text);
}

void MyInputState::check(const QString &text)
{
    const bool ok = matches(m_regex, text);
    if (ok != m_formatOk) {
        m_formatOk = ok;
        emit formatOkChanged();
    }
    const int count = int(text.size());
    if (count != m_count) {
        m_count = count;
        emit countChanged();
    }
}

void MyInputState::start()
{
    if (m_started)
        return;
    m_started = true;
    flushInput(m_holder ? m_holder->text() : QString());
}
