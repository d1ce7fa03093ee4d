#include "MyPopup.h"

MyPopup::MyPopup(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_kind = Kind::None;
        m_dismissOnTap = false;
        emit changed();
    });
}

MyPopup *MyPopup::instance()
{
    // Never deleted: stores show toasts until the process ends.
    static MyPopup *const s = new MyPopup();
    return s;
}

void MyPopup::show(Kind kind, const QString &text, bool dismissOnTap, int durationMs)
{
    m_kind = kind;
    m_text = text;
    m_dismissOnTap = dismissOnTap;
    ++m_serial;
    if (durationMs > 0)
        m_timer.start(durationMs);
    else
        m_timer.stop();
    emit changed();
}

void MyPopup::showSWinToast(const QString &text)
{
    if (text.isEmpty())
        return;
    instance()->show(Kind::Toast, text, false, toastMs);
}

void MyPopup::showEasyLoading(const QString &text, bool dismissOnTap)
{
    instance()->show(Kind::Loading, text, dismissOnTap, 0);
}

void MyPopup::showEasySuccess(const QString &text)
{
    instance()->show(Kind::Success, text, false, successMs);
}

void MyPopup::closeEasy()
{
    MyPopup *self = instance();
    self->m_timer.stop();
    if (self->m_kind == Kind::None)
        return;
    self->m_kind = Kind::None;
    self->m_dismissOnTap = false;
    emit self->changed();
}

void MyPopup::setStyle(Style style, const QString &textColor)
{
    MyPopup *self = instance();
    if (self->m_style == style && self->m_textColor == textColor)
        return;
    self->m_style = style;
    self->m_textColor = textColor;
    emit self->styleChanged();
}

void MyPopup::tapped()
{
    if (m_kind == Kind::Loading && m_dismissOnTap)
        closeEasy();
}
