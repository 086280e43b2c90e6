// The SM3 benchmark, compiled into this program with its file statics in view.
#include "suites/p_sm3_zu.cpp"

#include "hash_suites.h"

const SuiteView& sm3Suite()
{
    static const SuiteView view = {
        "p_sm3_zu.cpp",
        &msgLen,
        nullptr,
        [] { return SuiteData{pSrc.m_p8u, msgLen.value(), pDigest.m_p8u, digestLen, pState, -1, nullptr}; },
        [](const tbTest&) { return std::string("sm3"); },
        [](const tbTest&, uint8_t* digest) { return (int)qelsSM3Final(digest, (_cpSM3Ctx*)pState); },
    };
    return view;
}
