#pragma once

#include <Qt>
#include <QList>

// The keys held down on a page with keyboard shortcuts, as its key events report them.
//
// A page's shortcut table asks which keys are held at the moment of an event and runs the first
// rule whose keys are all held. Only presses and their auto-repeats ask (press() answers true);
// a release only forgets its key and fires nothing, so letting go of one key while another is
// still held does not fire that other key's rule again.
//
// A key of the numeric keypad is a key of its own (Qt::KeypadModifier on its events): keypad +
// is not the + of the main keys. Ctrl counts as held while the last event carried it, also when
// its own press went to another view. clear() forgets everything; a page calls it when it loses
// the keyboard focus, since the releases then go elsewhere.
class MyHeldKeys {
public:
    // A press or an auto-repeat of `key`: the key is held from now on. True: the page's rules
    // are to be tested now.
    bool press(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // A release: the key is no longer held (an auto-repeat's release changes nothing).
    void release(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void clear();

    // The key is held, from the main keys or the keypad.
    bool held(int key) const;
    bool heldMain(int key) const;
    bool heldKeypad(int key) const;
    bool ctrl() const;
    // Return or the keypad's Enter.
    bool enter() const { return held(Qt::Key_Return) || held(Qt::Key_Enter); }
    bool isEmpty() const { return m_keys.isEmpty(); }

private:
    struct Key {
        int key;
        bool keypad;
        bool operator==(const Key &) const = default;
    };
    QList<Key> m_keys;
    Qt::KeyboardModifiers m_modifiers;
};
