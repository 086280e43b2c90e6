// Information tests: tests that measure nothing and write a report instead. The session
// registers the CPU-information test at start-up; its function name begins with '_', so it
// runs before every library test.
#pragma once

#include "session/tb_test.h"

class __tbInfoTest : public tbTest {
public:
    __tbInfoTest(tbString funcName, tbString srcPath, tbString tag) : tbTest(nullptr, nullptr, funcName, srcPath, tag) {}
    ~__tbInfoTest() override {}

    // Writes the report at the error level (shown whatever -L says); the result is 1.
    void loopData() override;
    void outputRegInfo() override {}
    virtual void printInformation() {}
};

// The processor identification, signature, multithreading, caches and the library's
// feature flags.
class __tbVaronCpuTest : public __tbInfoTest {
public:
    explicit __tbVaronCpuTest(tbString srcPath)
        : __tbInfoTest("__tbVaronCpu", srcPath, "__tbVaronCpuTest/Varon CPU information")
    {
    }
    ~__tbVaronCpuTest() override {}
    void printInformation() override;
};

class __tbOSTest : public __tbInfoTest {
public:
    explicit __tbOSTest(tbString srcPath) : __tbInfoTest("__tbOS", srcPath, "__tbOSTest/OS information") {}
    ~__tbOSTest() override {}
    void printInformation() override;
};

class __tbHostTest : public __tbInfoTest {
public:
    explicit __tbHostTest(tbString srcPath) : __tbInfoTest("__tbHost", srcPath, "__tbHostTest/Host information") {}
    ~__tbHostTest() override {}
    void printInformation() override;
};
