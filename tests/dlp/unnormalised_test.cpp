/* Numbers whose size counts zero words above their value (a caller's own record, valid for its
 * room) act in every DL call as the same numbers normalised: the same status, the same outputs
 * and the same stored state, with nothing written past the context. */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "dlp_fixture.h"

namespace {

using namespace dlptest;

/* A number of room 40; with `wide`, its size counts zero words up to `words`. */
std::unique_ptr<BigNum> num(const std::string& hex, bool wide, int words)
{
    std::unique_ptr<BigNum> bn(new BigNum(40, hex));
    if (wide)
        bn->widen(words);
    return bn;
}

/* The context's image (its stored state), and whether its guard is intact. */
std::string stateOf(Dlp& d)
{
    Image im(d.size());
    EXPECT_EQ(qelsDLPPack(d.ptr(), im.ptr()), qelStsNoErr);
    EXPECT_TRUE(d.guardIntact());
    return std::string(im.mem_.begin(), im.mem_.end());
}

std::string st(QelStatusCode sts) { return std::to_string((int)sts) + ";"; }

/* FIPS 186-2's example parameters in a 512/160 context with (k, G^k) stored. */
class Example {
public:
    Example()
    {
        EXPECT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
        storeEphemeral(d.ptr(), e.k);
    }
    const Fips186Example e;
    Dlp d{512, 160};
};

/* DSA signing of the digest (its size widened to `words`) with x (widened to 6). */
std::string sign(bool wide, const std::string& digest, int words)
{
    Example c;
    auto D = num(digest, wide, words), x = num(c.e.x, wide, 6);
    BigNum r(8), s(8);
    const QelStatusCode sts = qelsDLPSignDSA(D->ptr(), x->ptr(), r.ptr(), s.ptr(), c.d.ptr());
    return st(sts) + hexOf(r) + "/" + hexOf(s);
}

/* Each case runs a call with normalised numbers (false) or with widened ones (true) and says
 * what came out. P and G have 16 words, R, X, k and the digest 5 (the context's R 5 too). */
struct Case {
    const char* what;
    QelStatusCode normalised; /* the status of the call with normalised numbers */
    std::string (*run)(bool wide);
};

const Case kCases[] = {
    {"Set", qelStsNoErr,
     [](bool wide) {
         const Fips186Example e;
         Dlp d(512, 160);
         auto P = num(e.p, wide, 20), R = num(e.q, wide, 7), G = num(e.g, wide, 20);
         const QelStatusCode sts = qelsDLPSet(P->ptr(), R->ptr(), G->ptr(), d.ptr());
         return st(sts) + stateOf(d);
     }},
    {"SetDP", qelStsNoErr,
     [](bool wide) {
         const Fips186Example e;
         Dlp d(512, 160);
         auto P = num(e.p, wide, 19), R = num(e.q, wide, 7), G = num(e.g, wide, 40);
         std::string out = st(qelsDLPSetDP(P->ptr(), qelDLPPrimeP, d.ptr()));
         out += st(qelsDLPSetDP(R->ptr(), qelDLPPrimeR, d.ptr()));
         out += st(qelsDLPSetDP(G->ptr(), qelDLPBaseG, d.ptr()));
         return out + stateOf(d);
     }},
    {"SetKeyPair", qelStsNoErr,
     [](bool wide) {
         Example c;
         auto X = num(c.e.k, wide, 7), Y = num(c.e.y, wide, 20);
         const QelStatusCode sts = qelsDLPSetKeyPair(X->ptr(), Y->ptr(), c.d.ptr());
         return st(sts) + stateOf(c.d);
     }},
    {"PublicKey", qelStsNoErr,
     [](bool wide) {
         Example c;
         auto X = num(c.e.x, wide, 6);
         BigNum Y(40);
         const QelStatusCode sts = qelsDLPPublicKey(X->ptr(), Y.ptr(), c.d.ptr());
         return st(sts) + hexOf(Y) + stateOf(c.d);
     }},
    {"SharedSecretDH", qelStsNoErr,
     [](bool wide) {
         Example c;
         auto X = num(c.e.x, wide, 8), Y = num(c.e.y, wide, 17);
         BigNum Z(40);
         const QelStatusCode sts = qelsDLPSharedSecretDH(X->ptr(), Y->ptr(), Z.ptr(), c.d.ptr());
         return st(sts) + hexOf(Z) + stateOf(c.d);
     }},
    {"SignDSA", qelStsNoErr, [](bool wide) { return sign(wide, Fips186Example().digest, 9); }},
    {"SignDSA of a zero digest", qelStsMessageErr, [](bool wide) { return sign(wide, "0", 3); }},
    {"VerifyDSA", qelStsNoErr,
     [](bool wide) {
         Example c;
         BigNum Y(40, c.e.y);
         EXPECT_EQ(qelsDLPSetKeyPair(nullptr, Y.ptr(), c.d.ptr()), qelStsNoErr);
         auto D = num(c.e.digest, wide, 9), r = num(c.e.r, wide, 6), s = num(c.e.s, wide, 40);
         QelDLPResult v = (QelDLPResult)-1;
         const QelStatusCode sts = qelsDLPVerifyDSA(D->ptr(), r->ptr(), s->ptr(), &v, c.d.ptr());
         return st(sts) + std::to_string((int)v);
     }},
    {"ValidateKeyPair", qelStsNoErr,
     [](bool wide) {
         Example c;
         auto X = num(c.e.x, wide, 7), Y = num(c.e.y, wide, 18);
         QelDLPResult v = (QelDLPResult)-1;
         const QelStatusCode sts = qelsDLPValidateKeyPair(X->ptr(), Y->ptr(), &v, c.d.ptr());
         return st(sts) + std::to_string((int)v);
     }},
    {"GenerateDSA from a seed", qelStsNoErr,
     [](bool wide) {
         const Fips186Example e;
         Dlp d(512, 160);
         Rng rng;
         auto seed = num(e.seed, wide, 7);
         BigNum out(8);
         int counter = -1;
         const QelStatusCode sts =
             qelsDLPGenerateDSA(seed->ptr(), 5, d.ptr(), out.ptr(), &counter, qelsPRNGen, rng.ctx());
         return st(sts) + std::to_string(counter) + hexOf(out) + stateOf(d);
     }},
};

TEST(DlpUnnormalised, NumbersActAsTheirNormalisedForm)
{
    for (const Case& c : kCases) {
        const std::string normal = c.run(false), wide = c.run(true);
        EXPECT_EQ(normal.substr(0, normal.find(';') + 1), st(c.normalised)) << c.what;
        EXPECT_TRUE(normal == wide) << c.what << ": " << wide.substr(0, wide.find(';') + 1) << " for "
                                    << normal.substr(0, normal.find(';') + 1);
    }
}

}  // namespace
