/*
 * Shows snack bars in order of arrival, with one timer for whichever is current. A timeout, or
 * anyone else, calls close() on the bar; its closed signal leads to onClosed(), which frees the
 * place and calls next().
 */
#include "MySnackBar.h"

#include "MyTask.h"

MySnackBar_c::MySnackBar_c(QString title, QString content, std::optional<Button> button, int durationMs, QString icon,
                           std::optional<QString> image, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_content(std::move(content))
    , m_button(std::move(button))
    , m_durationMs(durationMs)
    , m_icon(std::move(icon))
    , m_image(std::move(image))
{
}

void MySnackBar_c::press()
{
    if (m_button && m_button->onTap)
        myDetach(m_button->onTap.run(), QStringLiteral("snack bar action"));
}

void MySnackBar_c::close()
{
    // Emitting once keeps the queue from handling the same bar twice, as when a user's close is
    // followed by the timeout.
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

MySnackBarQueue::MySnackBarQueue(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_current)
            m_current->close();
    });
}

MySnackBar_c *MySnackBarQueue::enqueue(MySnackBar_c *bar)
{
    bar->setParent(this);
    connect(bar, &MySnackBar_c::closed, this, [this, bar] { onClosed(bar); });
    m_waiting.enqueue(bar);
    if (!m_current)
        next();
    return bar;
}

void MySnackBarQueue::onClosed(MySnackBar_c *bar)
{
    if (bar == m_current) {
        m_timer.stop();
        // Cleared first, since next() takes a waiting bar only when there is no current one.
        m_current = nullptr;
        next();
    } else {
        m_waiting.removeAll(bar);
    }
    // Deferred because this runs inside the bar's own signal.
    bar->deleteLater();
}

void MySnackBarQueue::next()
{
    // Loops because a waiting bar deleted elsewhere leaves a null pointer, which is skipped.
    while (!m_waiting.isEmpty() && !m_current)
        m_current = m_waiting.dequeue();
    if (m_current)
        m_timer.start(std::max(0, m_current->durationMs()));
    emit currentChanged();
}
