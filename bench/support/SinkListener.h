#pragma once

// When a listener hears a sound: the PulseAudio null sink that players play to (run under
// tests/support/with-pulse.sh, which names its monitor in TESSELO_PULSE_MONITOR) is read by parec
// on a thread of its own, asking the sink for blocks of 1 ms, and every sample is timed (see
// SinkListener). A sample is sound when it reaches -60 dBFS; a tone is told by the length of its
// half-periods and timed from its first loud sample. Times are CLOCK_MONOTONIC nanoseconds
// (monotonicNs), the clock the benchmarks take their own moments on.
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline constexpr int kSinkRate = 44100;

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// What a wait listens for: any sound, or a 440 Hz (Low) or an 880 Hz (High) tone.
enum class Sound { Any, Low, High };

// A sample louder than -60 dBFS is sound.
inline constexpr int kLoud = 33;

// Finds where a sound of one kind starts in the monitor's samples, fed as they come. A tone is
// heard once four half-periods in a row have its length (within a fifth); it started at the
// first loud sample of the half-period before the first of them.
class OnsetFinder {
public:
    OnsetFinder(Sound kind, std::size_t from) : m_kind(kind), m_at(from), m_from(from) {}

    // Looks at the samples up to the end; the index of the sound's first sample once found.
    std::optional<std::size_t> feed(const std::vector<qint16> &samples)
    {
        const double half = m_kind == Sound::High ? kSinkRate / 880.0 / 2 : kSinkRate / 440.0 / 2;
        for (; m_at < samples.size(); ++m_at) {
            const int x = samples[m_at];
            if (m_kind == Sound::Any) {
                if (std::abs(x) >= kLoud)
                    return m_at;
                continue;
            }
            const int sign = x >= kLoud ? 1 : x <= -kLoud ? -1 : 0;
            if (sign == 0 || sign == m_sign)
                continue;
            const bool crossing = m_sign != 0;
            m_sign = sign;
            if (!crossing) {
                m_run = 0;
                m_lastCrossing = kNone;
                continue;
            }
            if (m_lastCrossing != kNone) {
                const double length = double(m_at - m_lastCrossing);
                if (length >= half * 0.8 && length <= half * 1.2) {
                    if (m_run++ == 0)
                        m_runStart = m_lastCrossing;
                    if (m_run == 4)
                        return firstLoud(samples, m_runStart, half);
                } else {
                    m_run = 0;
                }
            }
            m_lastCrossing = m_at;
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    std::size_t firstLoud(const std::vector<qint16> &samples, std::size_t crossing, double half) const
    {
        const std::size_t back = std::size_t(half * 1.2);
        std::size_t k = crossing > m_from + back ? crossing - back : m_from;
        // The loud samples right before the crossing belong to the same half-period.
        std::size_t first = crossing;
        for (std::size_t i = crossing; i-- > k;) {
            if (std::abs(int(samples[i])) < kLoud)
                break;
            first = i;
        }
        return first;
    }

    Sound m_kind;
    std::size_t m_at;
    std::size_t m_from;
    int m_sign = 0;
    int m_run = 0;
    std::size_t m_runStart = 0;
    std::size_t m_lastCrossing = kNone;
};

// Reads the sink's monitor for its whole life and keeps every sample. The sink runs in blocks of
// about 1 ms (the shortest latency a reader asks of it), and parec hands each block on as it
// comes, so a sample's time is the arrival of its read less the samples after it: the earliest
// such estimate over the reads around it (the others arrived late) times each sample.
class SinkListener {
public:
    SinkListener()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            const QByteArray monitor = qgetenv("TESSELO_PULSE_MONITOR");
            execlp("parec", "parec", "--latency-msec=1", "-d", monitor.constData(), "--raw", "--rate=44100",
                   "--channels=1", "--format=s16le", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_fd = fds[0];
        m_thread = std::thread([this] { readLoop(); });
    }
    ~SinkListener()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }

    // Whether the monitor delivers samples.
    bool flowing(int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_samples.size() > kSinkRate / 10; });
    }

    // The time of the first sound of the wanted kind that starts at or after fromNs, or nothing
    // within timeoutMs.
    std::optional<qint64> waitFor(qint64 fromNs, Sound kind, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The reads up to fromNs place it among the samples; later ones may still be on their way.
        m_cv.wait_until(lock, deadline, [&] { return !m_reads.empty() && m_reads.back().arrivalNs >= fromNs; });
        if (m_reads.empty())
            return std::nullopt;
        OnsetFinder finder(kind, indexAt(fromNs));
        for (;;) {
            if (const std::optional<std::size_t> k = finder.feed(m_samples)) {
                // The reads that arrive within a while after the sound time it best.
                const qint64 settle = timeAt(*k) + 200'000'000;
                m_cv.wait_until(lock, deadline + std::chrono::milliseconds(300),
                                [&] { return m_reads.back().arrivalNs >= settle; });
                return timeAt(*k);
            }
            if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout)
                return std::nullopt;
        }
    }

private:
    struct Read {
        qint64 arrivalNs;
        std::size_t end;   // samples read so far
    };

    // When sample 0 sounded, estimated from the reads within two seconds of sample k.
    double originNear(std::size_t k) const
    {
        const std::size_t span = 2 * kSinkRate;
        auto it = std::lower_bound(m_reads.begin(), m_reads.end(), k > span ? k - span : 0,
                                   [](const Read &r, std::size_t v) { return r.end < v; });
        double origin = std::numeric_limits<double>::max();
        for (; it != m_reads.end() && it->end <= k + span; ++it)
            origin = std::min(origin, double(it->arrivalNs) - double(it->end) * 1e9 / kSinkRate);
        if (origin == std::numeric_limits<double>::max())
            origin = double(m_reads.back().arrivalNs) - double(m_reads.back().end) * 1e9 / kSinkRate;
        return origin;
    }
    qint64 timeAt(std::size_t k) const { return qint64(originNear(k) + double(k) * 1e9 / kSinkRate); }
    std::size_t indexAt(qint64 ns) const
    {
        // The origin near the latest samples places a time that is recent.
        const double origin = originNear(m_samples.size());
        const double k = (double(ns) - origin) * kSinkRate / 1e9;
        return k <= 0 ? 0 : std::size_t(std::ceil(k));
    }

    void readLoop()
    {
        char buffer[4096];
        std::size_t carry = 0;   // an odd byte waiting for its pair
        char odd = 0;
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            const qint64 at = monotonicNs();
            std::lock_guard lock(m_mutex);
            std::size_t i = 0;
            if (carry) {
                const char pair[2] = {odd, buffer[0]};
                qint16 v;
                std::memcpy(&v, pair, 2);
                m_samples.push_back(v);
                carry = 0;
                i = 1;
            }
            for (; i + 1 < std::size_t(n); i += 2) {
                qint16 v;
                std::memcpy(&v, buffer + i, 2);
                m_samples.push_back(v);
            }
            if (i < std::size_t(n)) {
                odd = buffer[i];
                carry = 1;
            }
            m_reads.push_back({at, m_samples.size()});
            m_cv.notify_all();
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<qint16> m_samples;
    std::vector<Read> m_reads;
};

