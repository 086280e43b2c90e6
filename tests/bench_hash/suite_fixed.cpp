// The fixed-algorithm hash benchmark, compiled into this program with its file statics in view.
#include "suites/p_cphash_zu.cpp"

#include <cctype>

#include "hash_suites.h"

namespace {

// "qelsSHA256Update" -> "sha256".
std::string algorithmOf(const tbTest& test)
{
    // In "qelsSHA256Update" the suffix starts at 10, so substr(4, 6) gives "SHA256"; in
    // "qelsMD5MessageDigest" it starts at 7 and substr(4, 3) gives "MD5".
    std::string name = test.funcName().c_str();
    const size_t end = name.find("Update") != std::string::npos ? name.find("Update") : name.find("MessageDigest");
    name = name.substr(4, end - 4);
    for (char& c : name)
        c = (char)std::tolower((unsigned char)c);
    return name;
}

struct Finisher {
    const char* algorithm;
    int (*finish)(void* state, uint8_t* digest);
};
// The context type is a separate argument because SHA224 shares the context of SHA256, and SHA384
// that of SHA512.
#define FINISHER(NAME, ALG, CTX) {NAME, [](void* s, uint8_t* d) { return (int)qels##ALG##Final(d, (CTX*)s); }}
const Finisher finishers[] = {
    FINISHER("sha1", SHA1, _cpSHA1Ctx),       FINISHER("sha224", SHA224, _cpSHA256Ctx),
    FINISHER("sha256", SHA256, _cpSHA256Ctx), FINISHER("sha384", SHA384, _cpSHA512Ctx),
    FINISHER("sha512", SHA512, _cpSHA512Ctx), FINISHER("md5", MD5, _cpMD5Ctx),
};
#undef FINISHER

}  // namespace

const SuiteView& fixedSuite()
{
    static const SuiteView view = {
        "p_cphash_zu.cpp",
        &msgLen,
        nullptr,
        [] { return SuiteData{pSrc.m_p8u, msgLen.value(), pDigest.m_p8u, digestLen, pState, -1, nullptr}; },
        algorithmOf,
        [](const tbTest& test, uint8_t* digest) {
            // The state is passed untyped, so the name must select the Final that matches the Init
            // used for it. With no match the result is -1, which the digest test rejects because
            // it expects 0.
            for (const Finisher& f : finishers)
                if (algorithmOf(test) == f.algorithm)
                    return f.finish(pState, digest);
            return -1;
        },
    };
    return view;
}
