// The key-pair, Diffie-Hellman and signature benchmark sources compiled into the test program
// (suite_key*.cpp, suite_dh.cpp, suite_sign*.cpp, suite_sm2*.cpp), with their file statics in
// view, by source file name.
#pragma once

#include <map>
#include <string>

#include "suites/ecc_key_suite.h"
#include "suites/ecc_sign_suite.h"
#include "suites/ecc_sm2_suite.h"

struct DHStatics {
    int* idx;
    _cpGFpEC** ecc;
    _cpBigNum** share;
    _cpGFpECPoint** publicB;  // two
    _cpBigNum** privateA;     // two
};

template <class Statics>
std::map<std::string, Statics*>& views()
{
    static std::map<std::string, Statics*> all;
    return all;
}

// Adds a source's statics, for a static initialiser.
template <class Statics>
bool addView(const std::string& source, Statics* statics)
{
    views<Statics>()[source] = statics;
    return true;
}

template <class Statics>
Statics& view(const std::string& source)
{
    return *views<Statics>().at(source);
}
