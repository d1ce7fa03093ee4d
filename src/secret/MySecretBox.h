#pragma once

#include "MySecretKeyStore.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// What MySecretBox::open made of a stored value.
struct MySecretOpen_c {
    enum class Kind {
        Plain,        // not sealed: a value written before protection, given back as it is
        Opened,       // sealed, and opened with the key
        Unreadable,   // sealed, and no key opens it (the key is lost or unavailable, or the value damaged)
    };
    Kind kind = Kind::Unreadable;
    QString text;   // empty when Unreadable

    bool readable() const { return kind != Kind::Unreadable; }
};

// Protected values: texts sealed with AES-256-GCM under one random 256-bit key that the desktop's
// Secret Service keeps (MySecretKeyStore), so that the database alone reveals none of them.
//
// A sealed value is the text "tesselo-sealed:1:" followed by the Base64 of a 12-byte random
// nonce, the cipher text and the 16-byte tag. The caller's `purpose` (a row names itself, e.g.
// "SingletionEntityDB/1000000") is authenticated with it: a value opens only for the purpose it
// was sealed for, so a sealed value copied into another row reads as unreadable.
//
//   auto sealed = co_await MySecretBox::to()->sealValue(token, purpose);   // none: write nothing
//   MySecretOpen_c v = co_await MySecretBox::to()->openValue(stored, purpose);
//   if (v.kind == MySecretOpen_c::Kind::Plain) ... rewrite it sealed ...
//
// The key is asked for once per run, when a caller first needs it, never earlier: a run that
// handles no secret never touches the keyring.
//
//   Unasked --prepare/waitKey--> Asking --key read--> Ready
//                                       --no key stored--> a new random key --stored--> Ready
//                                       --any failure--> None
//
// None lasts the run (one log entry says why): seal gives nothing, so nothing secret is written,
// and sealed values read as unreadable; they stay where they are. A key that is stored nowhere any
// more (the keyring was reset) is replaced by a new one: values sealed under the old key stay
// unreadable. Everything runs on the GUI thread; waiting for the key never blocks it.
class MySecretBox : public QObject {
    Q_OBJECT

public:
    enum class KeyState { Unasked, Asking, Ready, None };
    Q_ENUM(KeyState)

    static constexpr QStringView sealedPrefix = u"tesselo-sealed:1:";
    static constexpr int keyBytes = 32;

    static MySecretBox *to();

    // The key's keeper; without one (as in the tests that give none) there is no key. Forgets the
    // key and the state of an earlier keeper.
    void setKeyStore(std::shared_ptr<MySecretKeyStore> store);
    // Forgets the key and its state, as a new run starts (the keeper stays).
    void reset();

    KeyState keyState() const { return m_state; }
    // Why there is no key (None): the keeper's status, for the caller's own message.
    MySecretKeyStore::Status noKeyReason() const { return m_noKeyReason; }
    // Starts asking for the key unless it was asked for; returns at once.
    void prepare();
    // Waits until the key is known: true when there is one.
    QCoro::Task<bool> waitKey();

    static bool isSealed(QStringView value) { return value.startsWith(sealedPrefix); }
    // With the key only (Ready); none otherwise.
    std::optional<QString> seal(const QString &plain, QStringView purpose) const;
    // Opens with the key when it is Ready; a sealed value without it is Unreadable.
    MySecretOpen_c open(const QString &stored, QStringView purpose) const;

    // seal and open after waiting for the key as needed (a plain value needs none).
    QCoro::Task<std::optional<QString>> sealValue(QString plain, QString purpose);
    QCoro::Task<MySecretOpen_c> openValue(QString stored, QString purpose);

signals:
    void keyStateChanged();

private:
    explicit MySecretBox(QObject *parent = nullptr);
    QCoro::Task<> askKey(std::shared_ptr<MySecretKeyStore> store, quint64 generation);
    void setState(KeyState state);

    std::shared_ptr<MySecretKeyStore> m_store;
    KeyState m_state = KeyState::Unasked;
    MySecretKeyStore::Status m_noKeyReason = MySecretKeyStore::Status::Unavailable;
    QByteArray m_key;
    quint64 m_generation = 0;   // a reset or a new keeper drops the answers of earlier asks
};
