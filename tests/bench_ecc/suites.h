// The curve benchmark sources compiled into the test program (suite_*.cpp), with their file
// statics in view.
#pragma once

#include <string>
#include <vector>

#include "layer/lxcp.h"
#include "qelcp/ecc.h"

struct SuiteStatics {
    std::string source;  // the source's file name
    _cpGFpEC** ecc;
    _cpGFpECPoint** p;
    _cpGFpECPoint** q;  // null where the source has no such static
    _cpGFpECPoint** r;
    _cpBigNum** k;
    // The comparison tests' setPoints; null for the other sources.
    bool (*setPoints)(lxcpTest* test, int words, _cpGFpECPoint* p1, _cpGFpECPoint* p2, _cpGFpEC* ecc);
};

// Every included source; adds one, for a static initialiser.
std::vector<SuiteStatics>& suites();
bool addSuite(const SuiteStatics& statics);
const SuiteStatics& suite(const std::string& source);
