/*
 * Builds the exception texts and turns processor faults into jumps. Constructing the global object
 * installs one handler for three signals; when a fault arrives, the handler stores the signal
 * number and jumps to the innermost guard, where tsGuarded fetches the text from getInfo() and
 * throws. The guard pointer and the signal number are static, so the handler reaches them without
 * an object.
 */
#include "foundation/tb_except.h"

#include <csignal>
#include <cstdio>

tbException::tbException(const tbString& text)
{
    fill("--QEL. Exception: ", text.c_str());
}

tbException::tbException(const char* signalText)
{
    fill("--QEL. Signal: ", signalText ? signalText : "");
}

tbException::tbException(const tbException& other) : std::exception(other)
{
    fill("", "");
    // The source's message already carries its prefix, so both texts are copied as they stand.
    std::snprintf(m_msg, sizeof m_msg, "%s", other.m_msg);
    std::snprintf(m_info, sizeof m_info, "%s", other.m_info);
}

tbException::~tbException() {}

void tbException::fill(const char* prefix, const char* text)
{
    // snprintf cuts a long text to fit and still terminates it, so m_info keeps at most 257
    // characters and m_msg 273, prefix included.
    std::snprintf(m_info, sizeof m_info, "%s", text);
    std::snprintf(m_msg, sizeof m_msg, "%s%s", prefix, text);
}

volatile int tsSignal::m_code = 0;
tsGuard* volatile tsSignal::m_guard = nullptr;

tsSignal _g_signal;

namespace {

// The system calls a handler with the signal number alone.
void onFault(int sig)
{
    tsSignal::sig_fpe(sig, 0);
}

}  // namespace

tsSignal::tsSignal()
{
    struct sigaction action = {};
    action.sa_handler = onFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGFPE, &action, nullptr);
    sigaction(SIGILL, &action, nullptr);
    sigaction(SIGSEGV, &action, nullptr);
}

void tsSignal::sig_fpe(int sig, int)
{
    m_code = sig;
    tsGuard* guard = m_guard;
    if (guard == nullptr) {
        // Nothing to return to: let the fault take its default action once this returns.
        struct sigaction deflt = {};
        deflt.sa_handler = SIG_DFL;
        sigemptyset(&deflt.sa_mask);
        sigaction(sig, &deflt, nullptr);
        // The signal is blocked while its own handler runs, so this one stays pending until the
        // return.
        raise(sig);
        return;
    }
    // sigsetjmp then returns -1, which sends tsGuarded into its throwing branch.
    siglongjmp(guard->buf, -1);
}

const char* tsSignal::getInfo()
{
    switch (m_code) {
    case SIGFPE: return "FP fail, such as overflow, division by zero, invalid operation.";
    case SIGILL: return "Illegal instruction.";
    case SIGSEGV: return "Illegal storage access.";
    default: return "Unknown exception";
    }
}
