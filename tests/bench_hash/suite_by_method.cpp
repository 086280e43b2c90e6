// The generic hash benchmark by method record, compiled into this program with its file
// statics in view.
#include "suites/p_cphash_rmf.cpp"

#include "hash_suites.h"

const SuiteView& byMethodSuite()
{
    static const SuiteView view = {
        "p_cphash_rmf.cpp",
        &s_data.msgLen,
        &s_data.hashAlg,
        [] {
            return SuiteData{s_data.pSrc.m_p8u, s_data.msgLen.value(), s_data.md, (int)sizeof s_data.md,
                             s_data.pState, -1, method};
        },
        [](const tbTest&) { return std::string(s_data.hashAlg.valueString().c_str()); },
        [](const tbTest&, uint8_t* digest) {
            return (int)qelsHashFinal_rmf(digest, (_cpHashCtx_rmf*)s_data.pState);
        },
    };
    return view;
}
