// The benchmark's one exception class, and the trap of processor faults (SIGFPE, SIGILL,
// SIGSEGV): a fault inside a guard jumps back to the innermost running guard, which throws
// it on as a tbException carrying the signal's text, so one catch handles both.
#pragma once

#include <csetjmp>
#include <exception>

#include "foundation/tb_string.h"

class tbException : public std::exception {
public:
    enum { MSG_SIZE = 274, INFO_SIZE = 258 };

    explicit tbException(const tbString& text);  // "--QEL. Exception: " + text
    explicit tbException(const char* signalText);  // "--QEL. Signal: " + text
    tbException(const tbException& other);
    ~tbException() override;

    const char* msg() const { return m_msg; }
    const char* info() const { return m_info; }

private:
    void fill(const char* prefix, const char* text);

    char m_msg[MSG_SIZE];
    char m_info[INFO_SIZE];
};

// A return point of a running guard; guards nest through `prev`.
struct tsGuard {
    sigjmp_buf buf;
    tsGuard* prev;
};

class tsSignal {
public:
    tsSignal();  // installs sig_fpe for SIGFPE, SIGILL and SIGSEGV

    // The handler: records the signal and jumps back to the innermost running guard. The
    // second argument, a sub-code of the fault, is not used: the handler that the constructor
    // installs, which the system calls with the signal alone, passes 0.
    static void sig_fpe(int sig, int);
    static int code() { return m_code; }
    static const char* getInfo();

    static volatile int m_code;  // the last trapped signal, 0 before any
    static tsGuard* volatile m_guard;  // the innermost running guard, null when none runs
};

extern tsSignal _g_signal;

// Runs `body` under a guard: a trapped fault inside it throws tbException(getInfo()); the
// guard that ran before is armed again however `body` ends. With no guard running, a fault
// takes its default action.
template <class F>
void tsGuarded(F&& body)
{
    tsGuard guard;
    guard.prev = tsSignal::m_guard;
    // Saving the signal mask lets the jump unblock the signal, so the next fault is trapped too.
    if (sigsetjmp(guard.buf, 1) != 0) {
        tsSignal::m_guard = guard.prev;
        throw tbException(tsSignal::getInfo());
    }
    tsSignal::m_guard = &guard;
    try {
        body();
    } catch (...) {
        tsSignal::m_guard = guard.prev;
        throw;
    }
    tsSignal::m_guard = guard.prev;
}
