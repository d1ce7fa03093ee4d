/*
 * Ignores equal text, so a two-way binding settles instead of looping.
 */
#include "MyTextHolder.h"

void MyTextHolder::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}
