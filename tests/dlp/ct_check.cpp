/* Constant time of the DL exports that take a private key or draw one, under valgrind's memcheck:
 * public keys, the key-pair test, the stored pair, Diffie-Hellman, DSA signing with x and the
 * stored k secret, and key generation from secret draws, the first of which it refuses. Each runs
 * for a key it takes and one it refuses; only the status and the outputs are declared public,
 * after the call, and compared with FIPS 186-2's example (the smallest domain a context takes:
 * the paths are the same for every size). What the library makes public of a key is only the
 * verdict that refuses it. */
#include <cstring>
#include <string>
#include <vector>
#include "support/ct/ct_check.h"
#include "dl/dlp_internal.h"

namespace {

std::vector<uint32_t> words(std::string hex, int n)
{
    std::vector<uint32_t> w((size_t)n, 0);
    for (int i = 0; i < n && !hex.empty(); i++) {
        const size_t take = hex.size() < 8 ? hex.size() : 8;
        w[(size_t)i] = (uint32_t)std::stoul(hex.substr(hex.size() - take), nullptr, 16);
        hex.resize(hex.size() - take);
    }
    return w;
}

struct Num {
    std::vector<uint8_t> mem;
    _cpBigNum* bn;
    explicit Num(const std::string& hex, int room = 16)
    {
        int size = 0;
        qelsBigNumGetSize(room, &size);
        mem.resize((size_t)size);
        bn = (_cpBigNum*)mem.data();
        qelsBigNumInit(room, bn);
        bn = BN_STATE(bn);
        const std::vector<uint32_t> w = words(hex, room);
        qelsSet_BN(qelBigNumPositive, room, w.data(), bn);
    }
    /* The words of the value (not its size: the length of a key is public). */
    void secret() { qelct::secret(bn->number, 4 * (size_t)bn->size); }
    /* The value, declared public, as words over n. */
    std::vector<uint32_t> value(int n = 16)
    {
        qelct::release(bn, sizeof *bn);
        qelct::release(bn->number, 4 * (size_t)bn->room);
        std::vector<uint32_t> w((size_t)n, 0);
        memcpy(w.data(), bn->number, 4 * (size_t)(bn->size < n ? bn->size : n));
        return w;
    }
};

/* FIPS 186-2, Appendix 5. */
const char* kP = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9adac32ab7aac"
                 "49693dfbf83724c2ec0736ee31c80291";
const char* kQ = "c773218c737ec8ee993b4f2ded30f48edace915f";
const char* kQMinus1 = "c773218c737ec8ee993b4f2ded30f48edace915e";
const char* kG = "626d027839ea0a13413163a55b4cb500299d5522956cefcb3bff10f399ce2c2e71cb9de5fa24babf58e5b79521925c9c"
                 "c42e9f6f464b088cc572af53e6d78802";
const char* kX = "2070b3223dba372fde1c0ffc7b2e3b498b260614";
const char* kY = "19131871d75b1612a819f29d78d1b0d7346f7aa77bb62a859bfd6c5675da9d212d3a36ef1672ef660b8c7c255cc0ec74"
                 "858fba33f44c06699630a76b030ee333";
const char* kK = "358dad571462710f50e254cf1a376b2bdeaadfbf";
const char* kH = "a9993e364706816aba3e25717850c26c9cd0d89d";
const char* kR = "8bac1ab66410435cb7181f95b16ab97c92b341c0";
const char* kS = "41e2345f1f56df2458f426d155b4ba2db6dcd8c8";
/* one bit more than R's 160 */
const char* kLong = "1c773218c737ec8ee993b4f2ded30f48edace915f";

struct Ctx {
    std::vector<uint8_t> mem;
    _cpDLP* ctx;
    Ctx()
    {
        int size = 0;
        qelsDLPGetSize(512, 160, &size);
        mem.resize((size_t)size);
        ctx = (_cpDLP*)mem.data();
        qelsDLPInit(512, 160, ctx);
        Num p(kP), q(kQ, 5), g(kG);
        qelsDLPSet(p.bn, q.bn, g.bn, ctx);
    }
};

int reveal(QelStatusCode sts) { return qelct::reveal((int)sts); }

/* G^x for x = FIPS's and for one of fewer bits than R (the same work); x = R refused. */
QEL_CT_CASE(public_key)
{
    Ctx c;
    const struct {
        const char* x;
        QelStatusCode sts;
    } cases[] = {{kX, qelStsNoErr}, {"5", qelStsNoErr}, {kQ, qelStsIvalidPrivateKey}};
    for (const auto& t : cases) {
        Num x(t.x, 5), y("7"), want("7");
        if (t.sts == qelStsNoErr)
            QEL_CT_EXPECT(qelsDLPPublicKey(x.bn, want.bn, c.ctx) == qelStsNoErr);
        x.secret();
        QEL_CT_EXPECT(reveal(qelsDLPPublicKey(x.bn, y.bn, c.ctx)) == t.sts);
        QEL_CT_EXPECT(y.value() == want.value());
        if (t.x == kX)
            QEL_CT_EXPECT(y.value() == words(kY, 16));
    }
}

/* The pair; x = R - 1 (out of range, answered at once); another x, whose G^x is compared with Y. */
QEL_CT_CASE(key_pair_test)
{
    Ctx c;
    Num y(kY);
    const struct {
        const char* x;
        QelDLPResult result;
    } cases[] = {{kX, qelDLValid}, {kQMinus1, qelDLInvalidPrivateKey}, {kK, qelDLInvalidKeyPair}};
    for (const auto& t : cases) {
        Num x(t.x, 5);
        x.secret();
        QelDLPResult result = (QelDLPResult)-1;
        QEL_CT_EXPECT(reveal(qelsDLPValidateKeyPair(x.bn, y.bn, &result, c.ctx)) == qelStsNoErr);
        QEL_CT_EXPECT(qelct::reveal(result) == t.result);
    }
}

/* Y^x with the peer key G is G^x; a key longer than R is refused. */
QEL_CT_CASE(shared_secret)
{
    Ctx c;
    Num x(kX, 6), g(kG), share("7"), longer(kLong, 6);
    x.secret();
    QEL_CT_EXPECT(reveal(qelsDLPSharedSecretDH(x.bn, g.bn, share.bn, c.ctx)) == qelStsNoErr);
    QEL_CT_EXPECT(share.value() == words(kY, 16));
    longer.secret();
    QEL_CT_EXPECT(reveal(qelsDLPSharedSecretDH(longer.bn, g.bn, share.bn, c.ctx)) == qelStsIvalidPrivateKey);
    QEL_CT_EXPECT(share.value() == words(kY, 16));
}

/* DSA with x and the stored k secret (the pair stored with k secret, G^k public). Refused: x = R,
 * and a stored k of 0. */
QEL_CT_CASE(dsa_signing)
{
    Ctx c;
    Num k(kK, 5), gk("0"), zero("0", 5), x(kX, 5), xR(kQ, 5), h(kH, 5), r("0", 5), s("0", 5);
    QEL_CT_EXPECT(qelsDLPPublicKey(k.bn, gk.bn, c.ctx) == qelStsNoErr);
    k.secret();
    QEL_CT_EXPECT(reveal(qelsDLPSetKeyPair(k.bn, gk.bn, c.ctx)) == qelStsNoErr);
    x.secret();
    QEL_CT_EXPECT(reveal(qelsDLPSignDSA(h.bn, x.bn, r.bn, s.bn, c.ctx)) == qelStsNoErr);
    QEL_CT_EXPECT(r.value(5) == words(kR, 5) && s.value(5) == words(kS, 5));
    xR.secret();
    QEL_CT_EXPECT(reveal(qelsDLPSignDSA(h.bn, xR.bn, r.bn, s.bn, c.ctx)) == qelStsIvalidPrivateKey);
    zero.secret();
    QEL_CT_EXPECT(reveal(qelsDLPSetKeyPair(zero.bn, nullptr, c.ctx)) == qelStsNoErr);
    QEL_CT_EXPECT(reveal(qelsDLPSignDSA(h.bn, x.bn, r.bn, s.bn, c.ctx)) == qelStsEphemeralKeyErr);
    QEL_CT_EXPECT(r.value(5) == words(kR, 5) && s.value(5) == words(kS, 5));
}

/* A generator whose draws are secret: first R - 1, which key generation refuses, then x. */
struct Draws {
    int calls;
};
QelStatusCode secretDraw(uint32_t* w, int bits, void* p)
{
    Draws* draws = (Draws*)p;
    const size_t n = (size_t)(bits + 31) / 32;
    memcpy(w, words(draws->calls++ == 0 ? kQMinus1 : kX, (int)n).data(), 4 * n);
    qelct::secret(w, 4 * n);
    return qelStsNoErr;
}

QEL_CT_CASE(key_generation)
{
    Ctx c;
    Num x("0", 5), y("0");
    Draws draws = {0};
    QEL_CT_EXPECT(reveal(qelsDLPGenKeyPair(x.bn, y.bn, c.ctx, secretDraw, &draws)) == qelStsNoErr);
    QEL_CT_EXPECT(draws.calls == 2);
    QEL_CT_EXPECT(x.value(5) == words(kX, 5) && y.value() == words(kY, 16));
}

}  // namespace
