#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>

#include "capture.h"
#include "foundation/tb_except.h"
#include "foundation/tb_trace.h"

TEST(TbTrace, MarksAndOpenSteps)
{
    ConsoleCapture console(0x17);
    tbTrace t;
    t.traceIn("loopData");
    t.traceIn("inner");
    EXPECT_STREQ(t.getCurName().c_str(), "inner");
    t.traceOut("inner");
    t.traceIn("b");
    t.traceIn("c");
    t.traceOut("loopData");  // closes every step inside it
    EXPECT_STREQ(t.getCurName().c_str(), "");
    EXPECT_STREQ(t.m_indent.c_str(), "");
    t.traceOut("never opened");
    EXPECT_EQ(console.text(),
              "****** trace into   loopData\n"
              "******* trace into   inner\n"
              "******* trace out of inner\n"
              "******* trace into   b\n"
              "******** trace into   c\n"
              "******** trace out of loopData\n"
              "***** trace out of never opened\n");
    EXPECT_EQ(g_ostrm.m_msgLevel, MSG_PERF);
}

TEST(TbTrace, NamesAreKeptWhenNothingIsShownAndCleanResetsTheIndent)
{
    ConsoleCapture console(MSG_ERROR);
    tbTrace t;
    t.traceIn("a");
    t.traceIn("b");
    t.clean();
    EXPECT_STREQ(t.getCurName().c_str(), "b");
    EXPECT_EQ(console.text(), "");
    t.traceIn("c");
    EXPECT_STREQ(t.m_indent.c_str(), "*");
    t.traceOut("a");
    EXPECT_TRUE(t.empty());
    EXPECT_STREQ(t.m_indent.c_str(), "");  // three closed, one star: stays empty
}

TEST(TbException, Texts)
{
    tbException e(tbString("abc"));
    EXPECT_STREQ(e.msg(), "--QEL. Exception: abc");
    EXPECT_STREQ(e.info(), "abc");
    tbException s("Illegal instruction.");
    EXPECT_STREQ(s.msg(), "--QEL. Signal: Illegal instruction.");
    EXPECT_STREQ(s.info(), "Illegal instruction.");
    tbException copy(s);
    EXPECT_STREQ(copy.msg(), s.msg());

    std::string text(300, 'x');
    text.replace(0, 3, "%s%");  // never a format
    tbException longOne{tbString(text.c_str())};
    EXPECT_EQ(std::string(longOne.info()), text.substr(0, 257));
    EXPECT_EQ(std::string(longOne.msg()), "--QEL. Exception: " + text.substr(0, 255));
}

namespace {

// Real processor faults (UBSan would stop a division by zero written in C++).
void divideByZero()
{
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx", "cc");
}

void illegalInstruction()
{
    asm volatile("ud2");
}

void badStore()
{
    asm volatile("movl $1, 0" ::: "memory");
}

void noCoreFile()
{
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// The info text of the fault that `body` raises under a guard, or "none".
template <class F>
std::string trapped(F body)
{
    try {
        tsGuarded(body);
    } catch (const tbException& e) {
        return e.info();
    }
    return "none";
}

}  // namespace

TEST(TsSignal, FaultsReturnToTheInnermostGuard)
{
    const std::string fpe = "FP fail, such as overflow, division by zero, invalid operation.";
    if (tsSignal::code() == 0) {
        EXPECT_STREQ(tsSignal::getInfo(), "Unknown exception");
    }

    // Twice in a row: the mask is restored by the jump, so the second fault is trapped too.
    EXPECT_EQ(trapped(divideByZero), fpe);
    EXPECT_EQ(trapped(divideByZero), fpe);
    EXPECT_EQ(tsSignal::code(), SIGFPE);
    EXPECT_EQ(trapped(illegalInstruction), "Illegal instruction.");
    EXPECT_EQ(trapped(badStore), "Illegal storage access.");
    EXPECT_EQ(trapped(badStore), "Illegal storage access.");
    EXPECT_EQ(trapped([] {}), "none");

    // Nested: the inner guard takes the inner fault; the outer one works afterwards.
    std::string inner, outer;
    try {
        tsGuarded([&] {
            inner = trapped(illegalInstruction);
            EXPECT_EQ(trapped([] { throw tbException(tbString("plain")); }), "plain");
            divideByZero();
        });
    } catch (const tbException& e) {
        outer = e.msg();
    }
    EXPECT_EQ(inner, "Illegal instruction.");
    EXPECT_EQ(outer, "--QEL. Signal: " + fpe);
    EXPECT_EQ(tsSignal::m_guard, nullptr);
}

TEST(TsSignalDeathTest, UnguardedFaultTakesTheDefaultAction)
{
    // "fast" forks without re-executing the program, which also works under qemu-i386.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT((noCoreFile(), illegalInstruction()), testing::KilledBySignal(SIGILL), "");
    EXPECT_EXIT((noCoreFile(), divideByZero()), testing::KilledBySignal(SIGFPE), "");
}
