/* Constant time of the older interface under valgrind's memcheck: the three signing exports
 * with d, k and the stored k secret (DSA and NR on the curves P-256, SM2, P-384 and P-521, whose
 * orders are longer than eight words, the last the longest, seventeen), the key pair set and
 * tested and the shared secrets with k secret (P-256 and P-521), and key generation from secret
 * draws, the first of which it refuses. Their statuses and outputs are compared once made public
 * again (with what the same call gives with the keys public, or with each other), and no pool
 * keeps a secret. */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "ecc/eccp.h"

namespace {

struct Num {
    std::vector<uint8_t> mem;
    _cpBigNum* bn;
    Num(const uint32_t* w, int n, int room = 9)
    {
        int size = 0;
        qelsBigNumGetSize(room, &size);
        mem.resize((size_t)size);
        bn = (_cpBigNum*)mem.data();
        qelsBigNumInit(room, bn);
        qelsSet_BN(qelBigNumPositive, n, w, bn);
        bn = BN_STATE(bn);
    }
    void secret() { qelct::secret(bn->number, 4 * (size_t)bn->size); }
};

struct Ctx {
    std::vector<uint8_t> mem;
    _cpGFpEC* ec;
    int bits;
    explicit Ctx(QelsECType type) : bits(type == ECCP384r1 ? 384 : type == ECCP521r1 ? 521 : 256)
    {
        int size = 0;
        qelsECCPGetSize(bits, &size);
        mem.resize((size_t)size);
        ec = (_cpGFpEC*)mem.data();
        qelsECCPInit(bits, ec);
        qelsECCPSetStd(type, ec);
        if (type == ECCP521r1) /* over its table: only k·G reads it, and the walk is the other rows' */
            qelsECCPBindGxyTblStd521r1(ec);
    }
    _cpGFpEC* rec() { return ECP_STATE(ec); }
};

const uint32_t kD[8] = {0x15897263, 0x0c23661d, 0x171b1b65, 0x2a519a55, 0x3dff7979, 0x068c8d80, 0xbd433c6c, 0x128b2fa8};
const uint32_t kK[8] = {0x1fb2f96f, 0x260dbaae, 0xdd72b727, 0xc176d925, 0x4817663f, 0x94f94e93, 0x385c175c, 0x6cb28d99};
const uint32_t kE[8] = {0xb9effe76, 0x5d42e3d9, 0x682d48bb, 0x9a87e6fc, 0x5c377fb1, 0x28476e00, 0xcd82b8b0, 0x3524f552};

/* A point record of a context's field size. */
struct Point {
    std::vector<uint32_t> mem;
    _cpGFpECPoint* p;
    explicit Point(int bits = 256)
    {
        int size = 0;
        qelsECCPPointGetSize(bits, &size);
        mem.resize((size_t)size / 4 + 1);
        p = (_cpGFpECPoint*)mem.data();
        qelsECCPPointInit(bits, p);
    }
};

/* The stored pair k and k·G, made before anything is marked. */
void storePair(Ctx& c)
{
    Num k(kK, 8);
    Point P(c.bits);
    qelsECCPPublicKey(k.bn, P.p, c.ec);
    qelsECCPSetKeyPair(k.bn, P.p, 0, c.ec);
}

/* The pools of the field, the order engine and the points hold nothing secret afterwards. */
bool nothingSecretLeft(Ctx& c)
{
    _cpGFpEC* ec = c.rec();
    gsModEngine* fe = gfecEngine(ec);
    gsModEngine* oe = ec->pOrderEngine;
    return qelct::allDefined(fe->pPool, 4 * (size_t)fe->poolLen * fe->peLen) &&
           qelct::allDefined(oe->pPool, 4 * (size_t)oe->poolLen * oe->peLen) &&
           qelct::allDefined(gfecPoolBase(ec), 4 * (size_t)GFEC_POOL_POINTS * ec->pointLen);
}

/* The words of a signature component, declared public. */
std::vector<uint32_t> reveal(Num& v)
{
    qelct::release(v.bn, sizeof(_cpBigNum));
    qelct::release(v.bn->number, 4 * (size_t)v.bn->room);
    return std::vector<uint32_t>(v.bn->number, v.bn->number + v.bn->size);
}

QEL_CT_CASE(dsa_and_nr_with_the_stored_pair)
{
    for (QelsECType t : {ECCP256r1, SM2, ECCP384r1, ECCP521r1}) {
        Ctx c(t);
        storePair(c);
        _cpGFpEC* ec = c.rec();
        const size_t slot = 4 * (size_t)gfecMaxOrderLen(ec);
        Num d(kD, 8), e(kE, 8), r(kE, 1, 17), s(kE, 1, 17);
        for (auto sign : {qelsECCPSignDSA, qelsECCPSignNR}) {
            QEL_CT_EXPECT(sign(e.bn, d.bn, r.bn, s.bn, c.ec) == qelStsNoErr);
            const std::vector<uint32_t> wantR = reveal(r), wantS = reveal(s);
            d.secret();
            qelct::secret(ec->pPrivateE, slot);
            const QelStatusCode sts = sign(e.bn, d.bn, r.bn, s.bn, c.ec);
            QEL_CT_EXPECT(qelct::reveal(sts) == qelStsNoErr);
            qelct::release(ec->pPrivateE, slot);
            qelct::release(d.bn->number, 32);
            QEL_CT_EXPECT(reveal(r) == wantR && reveal(s) == wantS);
            QEL_CT_EXPECT(nothingSecretLeft(c));
        }
    }
}

/* The ephemeral pair set from k secret and k·G made from it: k·G's affine form, read from its
 * Jacobian Z, leaves nothing in the pools. Then the pair's test with k secret (k·G now public),
 * and the shared secrets of k with k·G, by and without the cofactor (1: the same share). */
QEL_CT_CASE(key_pair_from_a_secret_k)
{
    for (QelsECType t : {ECCP256r1, ECCP521r1}) {
        Ctx c(t);
        Num k(kK, 8), share(kE, 1, 17), other(kE, 1, 17);
        Point point(c.bits);
        _cpGFpECPoint* P = point.p;
        k.secret();
        QEL_CT_EXPECT(qelct::reveal(qelsECCPPublicKey(k.bn, P, c.ec)) == qelStsNoErr);
        qelct::release(&P->flags, sizeof P->flags); /* k lies in [1, n - 1]: k·G is finite */
        QEL_CT_EXPECT(qelct::reveal(qelsECCPSetKeyPair(k.bn, P, 0, c.ec)) == qelStsNoErr);
        QEL_CT_EXPECT(nothingSecretLeft(c));
        qelct::release(P->pData, 4 * 3 * (size_t)P->elemLen);
        QelECCResult result = (QelECCResult)-1;
        QEL_CT_EXPECT(qelct::reveal(qelsECCPValidateKeyPair(k.bn, P, &result, c.ec)) == qelStsNoErr);
        QEL_CT_EXPECT(qelct::reveal(result) == qelECCResult_Valid);
        QEL_CT_EXPECT(nothingSecretLeft(c));
        QEL_CT_EXPECT(qelct::reveal(qelsECCPSharedSecretDH(k.bn, P, share.bn, c.ec)) == qelStsNoErr);
        QEL_CT_EXPECT(qelct::reveal(qelsECCPSharedSecretDHC(k.bn, P, other.bn, c.ec)) == qelStsNoErr);
        QEL_CT_EXPECT(reveal(share) == reveal(other));
        QEL_CT_EXPECT(nothingSecretLeft(c));
    }
}

/* k·G by the general walk and over the bound table; the signature the general walk gives with the
 * keys public is the reference */
QEL_CT_CASE(sm2_with_secret_keys)
{
    std::vector<uint32_t> wantR, wantS;
    for (bool table : {false, true}) {
        Ctx c(SM2);
        if (table)
            qelsECCPBindGxyTblStdSM2(c.ec);
        Num d(kD, 8), k(kK, 8), e(kE, 8), r(kE, 1), s(kE, 1);
        if (!table) {
            QEL_CT_EXPECT(qelsECCPSignSM2(e.bn, d.bn, k.bn, r.bn, s.bn, c.ec) == qelStsNoErr);
            wantR = reveal(r);
            wantS = reveal(s);
        }
        d.secret();
        k.secret();
        const QelStatusCode sts = qelsECCPSignSM2(e.bn, d.bn, k.bn, r.bn, s.bn, c.ec);
        QEL_CT_EXPECT(qelct::reveal(sts) == qelStsNoErr);
        QEL_CT_EXPECT(reveal(r) == wantR && reveal(s) == wantS);
        QEL_CT_EXPECT(nothingSecretLeft(c));
    }
}

/* A generator whose draws are secret: first the order n, which key generation refuses, then the
 * words of k. */
struct Draws {
    const uint32_t* order;
    int calls;
};
QelStatusCode secretDraw(uint32_t* words, int bits, void* p)
{
    Draws* draws = (Draws*)p;
    const size_t bytes = 4 * (size_t)((bits + 31) / 32);
    memcpy(words, draws->calls++ == 0 ? draws->order : kK, bytes);
    qelct::secret(words, bytes);
    return qelStsNoErr;
}

/* Key generation with the draws secret, by the general walk and over the bound table: the
 * refused draw is drawn again, and d·G runs over the order's whole length, whatever the key's
 * top words are. Whether a draw is taken is the verdict key generation makes public (the
 * generator is asked again). */
QEL_CT_CASE(key_generation_from_a_secret_draw)
{
    for (bool table : {false, true}) {
        Ctx c(ECCP256r1);
        if (table)
            qelsECCPBindGxyTblStd256r1(c.ec);
        Num k(kK, 8), d(kE, 1);
        Point want, got;
        QEL_CT_EXPECT(qelsECCPPublicKey(k.bn, want.p, c.ec) == qelStsNoErr);
        Draws draws = {c.rec()->pOrderEngine->pModulus, 0};
        QEL_CT_EXPECT(qelct::reveal(qelsECCPGenKeyPair(d.bn, got.p, c.ec, secretDraw, &draws)) == qelStsNoErr);
        QEL_CT_EXPECT(draws.calls == 2);
        qelct::release(d.bn, sizeof(_cpBigNum));
        qelct::release(d.bn->number, 4 * (size_t)d.bn->room);
        qelct::release(got.p, sizeof(_cpGFpECPoint));
        qelct::release(got.p->pData, 4 * 24);
        QEL_CT_EXPECT(d.bn->size == 8 && memcmp(d.bn->number, kK, 32) == 0);
        QelECCResult same = (QelECCResult)-1;
        QEL_CT_EXPECT(qelsECCPComparePoint(got.p, want.p, &same, c.ec) == qelStsNoErr && same == qelECCResult_PointsEqual);
        QEL_CT_EXPECT(nothingSecretLeft(c));
    }
}

}  // namespace
