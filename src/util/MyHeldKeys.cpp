/*
 * Keeps a list of held keys, one entry per key and keypad flag, beside the modifiers of the last
 * event taken in; the queries read both.
 */
#include "MyHeldKeys.h"

#include <algorithm>

bool MyHeldKeys::press(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    Q_UNUSED(autoRepeat)
    m_modifiers = modifiers;
    const Key k{key, modifiers.testFlag(Qt::KeypadModifier)};
    if (!m_keys.contains(k))
        m_keys.append(k);
    return true;
}

void MyHeldKeys::release(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // Returns before touching the modifiers too, so a key that repeats stays held between its
    // repeats.
    if (autoRepeat)
        return;
    m_modifiers = modifiers;
    // A key released from the other set than it was pressed in (NumLock changed meanwhile) goes too.
    m_keys.removeIf([key](const Key &k) { return k.key == key; });
}

void MyHeldKeys::clear()
{
    m_keys.clear();
    m_modifiers = {};
}

bool MyHeldKeys::held(int key) const
{
    return std::any_of(m_keys.cbegin(), m_keys.cend(), [key](const Key &k) { return k.key == key; });
}

bool MyHeldKeys::heldMain(int key) const { return m_keys.contains(Key{key, false}); }

bool MyHeldKeys::heldKeypad(int key) const { return m_keys.contains(Key{key, true}); }

// Either source is enough: Ctrl's own entry in the list or the flag on the last event.
bool MyHeldKeys::ctrl() const { return held(Qt::Key_Control) || m_modifiers.testFlag(Qt::ControlModifier); }
