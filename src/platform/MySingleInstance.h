#pragma once

#include <QObject>
#include <QCoroTask>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QThread;
struct MyHandOverRefusal;

// The single-instance guard: one local socket "TesseloMusic" in the user's runtime folder.
//
// Start: the first process to find no live server listens (user-only access); a socket file
// left behind by a crashed instance is removed first. Every later start hands its arguments
// over and ends. A lock file next to the socket makes the "is someone there, else listen"
// decision one step, so two starts at the same moment never both listen.
//
// One hand-over per connection:
//   second start -> running instance: a 4-byte big-endian length N, then N bytes, the UTF-8
//                   JSON array of the second start's arguments (N at most maxMessageBytes)
//   running instance -> second start: "A" when it took the arguments, or "R" followed by the
//                   UTF-8 reason when it dropped the message; then it closes the connection.
// The running instance serves the socket on a thread of its own, so a second start is answered
// at once even while the window's thread is busy starting up: "A" means the arguments are in
// the program's hands (argumentsReceived follows on the GUI thread). Messages arrive in parts and
// are gathered as they come; a connection that has not delivered its message within
// incompleteTimeout is dropped.
class MySingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Primary,      // this is the only instance; isListening() tells whether others can reach it
        HandedOver,   // a running instance acknowledged the arguments: this process ends with 0
        Failed,       // the hand-over failed (reason): this process ends with a non-zero code
    };
    struct StartResult {
        Outcome outcome = Outcome::Failed;
        QString reason;   // why it failed, or why a primary could not listen
    };

    // A "select all" of many thousands of files fits; the cap only keeps a stray sender from
    // filling the memory.
    static constexpr qint64 maxMessageBytes = 8 * 1024 * 1024;
    static constexpr std::chrono::milliseconds incompleteTimeout{5000};

    explicit MySingleInstance(QObject *parent = nullptr);
    ~MySingleInstance() override;

    // "<runtime folder>/TesseloMusic"; the runtime folder is $XDG_RUNTIME_DIR.
    static QString serverPath();

    // Before the toolkit starts: true when this process will be the primary for `args`, that
    // is, it took the lock and no instance's socket exists (a running instance makes it under
    // the lock and keeps it). The lock is then held until start() listens, so no other start
    // can become the primary or hand over in between. False decides nothing: start() decides.
    // For the main thread, once per process.
    static bool claimEarly(const QStringList &args);

    // The single-instance step: becomes the primary or hands `args` over (files named relative
    // to the current folder as absolute paths). A hand-over that fails is retried until `budget`
    // has passed; one larger than maxMessageBytes fails at once. After claimEarly, the primary.
    QCoro::Task<StartResult> start(QStringList args,
                                   std::chrono::milliseconds budget = std::chrono::milliseconds(5000));
    bool isListening() const;
    // From now on later starts are answered that their arguments were not taken, with the reason
    // (the running instance cannot play them: it shows its error screen).
    void refuseHandOvers(const QString &reason);

    // The frame a second start sends for these arguments.
    static QByteArray encodeMessage(const QStringList &args);
    // The arguments of a message body (without the length), or nothing with the reason in `why`
    // when the body is not UTF-8 or not a JSON array. Items that are not texts become their JSON text.
    static std::optional<QStringList> decodeMessage(const QByteArray &body, QString *why);

signals:
    // A later start's arguments, in order; emitted on the GUI thread after the reply was sent.
    void argumentsReceived(const QStringList &args);
    // A later start's message was dropped (too large, not a JSON array …), with the reason.
    void handOverRefused(const QString &reason);

private:
    // The frame a second start sends for `args`, files named relative to the current folder
    // made absolute.
    static QByteArray handOverFrame(QStringList args);
    void listenOn(const QString &path, StartResult &result);
    void stopServing();

    QThread *m_thread = nullptr;
    QObject *m_server = nullptr;   // lives on m_thread
    std::shared_ptr<MyHandOverRefusal> m_refusal;
    bool m_listening = false;
};
