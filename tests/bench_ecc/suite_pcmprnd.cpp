// p_cpecc_pcmprnd_zu compiled into the test program, its file statics in view.
#include "suites/p_cpecc_pcmprnd_zu.cpp"

#include "suites.h"

static bool setPoints(lxcpTest* test, int words, _cpGFpECPoint* p1, _cpGFpECPoint* p2, _cpGFpEC* ecc)
{
    return static_cast<TimcpECCPointCmpRandom*>(test)->setPoints(words, p1, p2, ecc);
}

static const bool s_view = addSuite({"p_cpecc_pcmprnd_zu.cpp", &pECC, &pP, &pQ, nullptr, nullptr, setPoints});
