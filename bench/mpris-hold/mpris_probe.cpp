// mpris_probe: one persistent D-Bus client of the session bus that asks a player's MPRIS service
// for its PlaybackStatus every 20 ms over one connection, and right after each answer asks the bus
// daemon itself for its id (org.freedesktop.DBus.GetId) over the same connection: the daemon's
// answer time is what the bus and this machine's load cost any question, the player's what the
// player's event loop adds. A `playerctl` started for each question costs more than the holds
// measured here, so one client stays connected.
//
//   mpris_probe [--service NAME] [--every MS] [--seconds S] [--slow MS]
//
// NAME defaults to org.mpris.MediaPlayer2.tesselo. It prints "ready" once the player answered,
// then asks until S seconds have passed (none: until a line "stop" or the end of its input), and
// prints one line:
//   player max <ms> p50 <ms> p90 <ms> p99 <ms> n <count> errors <count>; bus max <ms> p50 … n <count>
// Answers slower than --slow (default 50 ms) are also told on the error stream as they come, with
// the time since the start.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures {
    std::vector<double> ms;
    int errors = 0;
    double at(double q) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The answer time of one question in milliseconds; a negative time for an error answer.
double ask(QDBusConnection &bus, const QDBusMessage &question)
{
    QElapsedTimer took;
    took.start();
    const QDBusMessage answer = bus.call(question, QDBus::Block, 30000);
    const double ms = double(took.nsecsElapsed()) / 1e6;
    return answer.type() == QDBusMessage::ReplyMessage ? ms : -ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString service = QStringLiteral("org.mpris.MediaPlayer2.tesselo");
    int everyMs = 20;
    double seconds = 0;
    double slowMs = 50;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--service"))
            service = args[i + 1];
        else if (args[i] == QLatin1String("--every"))
            everyMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--slow"))
            slowMs = args[i + 1].toDouble();
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "mpris_probe: no session bus\n");
        return 2;
    }
    QDBusMessage player = QDBusMessage::createMethodCall(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    player << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
    const QDBusMessage daemon = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    // The player is there once it answers.
    QElapsedTimer waiting;
    waiting.start();
    while (ask(bus, player) < 0) {
        if (waiting.elapsed() > 60000) {
            std::fprintf(stderr, "mpris_probe: %s did not answer\n", qPrintable(service));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::atomic<bool> stop{false};
    std::thread input;
    if (seconds <= 0) {
        input = std::thread([&stop] {
            std::string line;
            while (std::getline(std::cin, line) && line != "stop") {
            }
            stop = true;
        });
    }
    Figures ofPlayer;
    Figures ofBus;
    QElapsedTimer clock;
    clock.start();
    const auto record = [&](Figures &into, double ms, const char *who) {
        if (ms < 0) {
            ++into.errors;
            ms = -ms;
        }
        into.ms.push_back(ms);
        if (ms > slowMs)
            std::fprintf(stderr, "mpris_probe: %s answered in %.1f ms at %.3f s\n", who, ms, double(clock.elapsed()) / 1000);
    };
    while (!stop && (seconds <= 0 || double(clock.elapsed()) < seconds * 1000)) {
        const qint64 round = clock.elapsed();
        record(ofPlayer, ask(bus, player), "the player");
        record(ofBus, ask(bus, daemon), "the bus daemon");
        const qint64 left = everyMs - (clock.elapsed() - round);
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
    if (input.joinable()) {
        if (!stop)
            input.detach();   // blocked on its input: the process ends under it
        else
            input.join();
    }
    std::printf("player max %.1f p50 %.1f p90 %.1f p99 %.1f n %zu errors %d; bus max %.1f p50 %.1f p90 %.1f p99 %.1f n %zu\n",
                ofPlayer.max(), ofPlayer.at(0.5), ofPlayer.at(0.9), ofPlayer.at(0.99), ofPlayer.ms.size(), ofPlayer.errors,
                ofBus.max(), ofBus.at(0.5), ofBus.at(0.9), ofBus.at(0.99), ofBus.ms.size());
    std::fflush(stdout);
    return 0;
}
