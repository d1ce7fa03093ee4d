// Statements the co_await check must find (marked "flagged") and must pass over. Parsed by
// scripts/check-coawait-temporaries before it checks the program; never compiled into a test.
#include <coroutine>
#include <string>
#include <utility>

struct Counted {
    Counted() {}
    Counted(const Counted &) {}
    ~Counted() {}
};
struct Agg { Counted c; int x; };       // an aggregate with a member that has a destructor
struct Trivial { int a; int b; };       // an aggregate that needs no destructor
struct WithCtor { Counted c; WithCtor() {} WithCtor(int) {} };

struct Task {
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
};
struct Awaiter {
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<>) {}
    int await_resume() { return 1; }
};
Awaiter byValue(Agg) { return {}; }
Awaiter byRef(const Agg &) { return {}; }
Awaiter withDefault(int, Agg a = {}) { (void)a; return {}; }
Awaiter takesTrivial(Trivial) { return {}; }
Awaiter takesCtor(WithCtor) { return {}; }
template <class F> Awaiter takesFn(F f) { f(); return {}; }
Awaiter takesInt(int) { return {}; }
int plain(const Agg &) { return 1; }
int plainDefault(int x, Agg a = {}) { (void)a; return x; }

Task faulty(Agg param)
{
    Counted k;
    co_await byValue(Agg{});                            // flagged
    co_await byRef({});                                 // flagged
    co_await withDefault(1);                            // flagged
    co_await takesFn([k] { (void)k; });                 // flagged
    co_await takesInt(plain(Agg{}));                    // flagged
    co_await takesInt(plainDefault(1));                 // flagged
    if (co_await byRef({})) {}                          // flagged
    const int r = (co_await byValue(Agg{})) + 1;        // flagged
    (void)r;
    co_await byValue(std::move(param));
}

Task sound(Agg param)
{
    Agg named{};
    co_await byRef(named);
    co_await byValue(named);
    co_await byValue(std::move(param));
    co_await takesTrivial({1, 2});
    co_await takesCtor(WithCtor(1));
    co_await takesCtor({});
    co_await takesFn([] {});
    co_await takesFn([&named] { (void)named; });
    auto later = [named] { (void)named; };
    co_await takesFn(later);
    co_await takesInt(int(std::string("abc").size()));
    co_await takesFn([] { Agg inner{}; (void)plain(inner); return plain(Agg{}); });
}
