/* Constant-time check of the private RSA paths under valgrind's memcheck: the exponents, the
 * bases and qInv are marked secret, so a branch or an address that depends on them fails the
 * run. Results are compared with the public (variable-time) engines on defined copies.
 *
 *   private engines   both families, base and exponent secret, exponent over the modulus size;
 *                     the SSE2 one (its squares and products) at an even and an odd digit count
 *   type 1 RSADP      d and X secret
 *   secret modulus    the engine constants of a secret modulus, against the long division's
 *   type 2 key set    P, Q, dP, dQ and qInv secret but for what the setter must read: each
 *                     operand's top word (its bit size) and the low bit of P and Q (odd)
 *   type 2 RSADP      P, Q, their constants, dP, dQ and qInv secret (X is public ciphertext);
 *                     the scratch is wiped */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "rsa/rsa_internal.h"
#include "support/engine.h"

namespace {

uint32_t next(uint64_t& s)
{
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 32);
}

std::vector<uint32_t> randomOdd(uint64_t& s, int bits)
{
    std::vector<uint32_t> v((bits + 31) / 32);
    for (auto& w : v) w = next(s);
    v[0] |= 1;
    if (bits % 32)
        v.back() &= (1u << (bits % 32)) - 1;
    v.back() |= 1u << ((bits - 1) % 32);
    return v;
}

struct Engine : qeltest::EngineMemory {
    gsModEngine* e;
    Engine(const std::vector<uint32_t>& m, int bits) : EngineMemory(m.data(), bits, 2, gsModArithRSA()), e(get()) {}
};

void engineCase(int bits)
{
    uint64_t s = (uint64_t)bits;
    const std::vector<uint32_t> m = randomOdd(s, bits);
    const int n = (int)m.size();
    std::vector<uint32_t> x(n), e(n), y(n), ref(n);
    for (int i = 0; i < n; i++) {
        x[i] = next(s);
        e[i] = next(s);
    }
    x[n - 1] = m[n - 1] - 1;
    e[n - 1] &= (1u << ((bits - 8) % 32)) - 1; /* shorter than the modulus: processed over `bits` all the same */
    Engine eng(m, bits);
    const gsMethod_RSA* prv = gsRSA_ChooseMethod(bits, true);
    const gsMethod_RSA* pub = gsRSA_ChooseMethod(bits, false);
    std::vector<uint32_t> buffer(prv->bufferWords(bits));
    pub->exp(ref.data(), x.data(), n, e.data(), bits, eng.e, buffer.data());

    qelct::secret(x.data(), 4 * n);
    qelct::secret(e.data(), 4 * n);
    prv->exp(y.data(), x.data(), n, e.data(), bits, eng.e, buffer.data());
    qelct::release(y.data(), 4 * n);
    QEL_CT_EXPECT(memcmp(y.data(), ref.data(), 4 * n) == 0);
}

QEL_CT_CASE(private_engine_general_registers) { engineCase(200); }
QEL_CT_CASE(private_engine_sse2) { engineCase(1024); }
/* 288 bits: an odd digit count (J = 11), whose square and reduction end in rounds of their own */
QEL_CT_CASE(private_engine_sse2_odd_digits) { engineCase(288); }

/* Marks n words secret but for the low bit of the first, which says the number is odd. */
void secretButOdd(const uint32_t* w, int n)
{
    qelct::secret(w, 4 * (size_t)n);
    const uint8_t vbits[1] = {0xFE}; /* bit 0 defined, bits 1 to 7 undefined */
    VALGRIND_SET_VBITS(w, vbits, 1);
}

void secretModulusCase(int bits)
{
    uint64_t s = 3 * (uint64_t)bits;
    const std::vector<uint32_t> m = randomOdd(s, bits);
    const int n = (int)m.size();
    Engine ref(m, bits);
    std::vector<uint32_t> sm = m;
    int size = 0;
    gsModEngineGetSize(bits, 2, &size);
    std::vector<uint32_t> mem(size / 4 + 1);
    auto* e = (gsModEngine*)mem.data();
    secretButOdd(sm.data(), n);
    QEL_CT_EXPECT(gsModEngineInit_sscm(e, sm.data(), bits, 2, gsModArithRSA()) == qelStsNoErr);
    qelct::release(e->pMontR, 8 * (size_t)n);
    qelct::release(&e->montFactor, sizeof e->montFactor);
    QEL_CT_EXPECT(e->montFactor == ref.e->montFactor);
    QEL_CT_EXPECT(memcmp(e->pMontR, ref.e->pMontR, 4 * (size_t)n) == 0);
    QEL_CT_EXPECT(memcmp(e->pMontR2, ref.e->pMontR2, 4 * (size_t)n) == 0);
    QEL_CT_EXPECT(qelct::allDefined(e->pPool, 8 * (size_t)n));
}

QEL_CT_CASE(secret_modulus_constants)
{
    for (int bits : {17, 200, 1024})
        secretModulusCase(bits);
}

/* A state with its own arrays, for the primitives. */
struct Num {
    _cpBigNum s;
    std::vector<uint32_t> number, buffer;
    Num(const std::vector<uint32_t>& v, int room) : number(room + 1), buffer(room + 1)
    {
        s = {BN_ID, qelBigNumPositive, (int)v.size(), room, number.data(), buffer.data()};
        std::copy(v.begin(), v.end(), number.begin());
        s.size = cpTrimLen_BNU(number.data(), (int)v.size());
    }
};

QEL_CT_CASE(type1_decrypt)
{
    uint64_t s = 7;
    const int bits = 1024;
    const std::vector<uint32_t> n = randomOdd(s, bits);
    std::vector<uint32_t> d(32), x(32);
    for (int i = 0; i < 32; i++) {
        d[i] = next(s);
        x[i] = next(s);
    }
    x[31] = n[31] - 1;
    d[31] >>= 4;
    Num N(n, 32), D(d, 32), X(x, 32), Y({0}, 32);
    int size = 0;
    qelsRSA_GetSizePrivateKeyType1(bits, bits, &size);
    std::vector<uint8_t> mem(size);
    auto* key = (_cpRSAPrivateKeyCtx*)mem.data();
    qelsRSA_InitPrivateKeyType1(bits, bits, key, size);
    QEL_CT_EXPECT(qelsRSA_SetPrivateKeyType1(&N.s, &D.s, key) == qelStsNoErr);
    int bufSize = 0;
    qelsRSA_GetBufferSizePrivateKey(&bufSize, key);
    std::vector<uint32_t> buffer(bufSize / 4);
    _cpRSAPrivateKeyCtx* k = RSA_PRV(key);

    std::vector<uint32_t> ref(32);
    gsRSA_ChooseMethod(bits, false)->exp(ref.data(), x.data(), 32, k->pD, bits, k->pMontN, buffer.data());

    qelct::secret(k->pD, 4 * 32);
    qelct::secret(X.number.data(), 4 * 32);
    gsRSAprv_cipher(&Y.s, &X.s, k, buffer.data());
    qelct::release(&Y.s.size, sizeof Y.s.size);
    qelct::release(Y.number.data(), 4 * 32);
    QEL_CT_EXPECT(qelct::reveal(Y.s.size) == cpTrimLen_BNU(ref.data(), 32));
    QEL_CT_EXPECT(memcmp(Y.number.data(), ref.data(), 4 * Y.s.size) == 0);
    QEL_CT_EXPECT(qelct::allDefined(buffer.data(), 4 * buffer.size()));
}

/* A type 2 key in its own memory. */
struct Type2Key {
    std::vector<uint8_t> mem;
    _cpRSAPrivateKeyCtx* k;
    Type2Key(int maxP, int maxQ)
    {
        int size = 0;
        qelsRSA_GetSizePrivateKeyType2(maxP, maxQ, &size);
        mem.resize(size);
        qelsRSA_InitPrivateKeyType2(maxP, maxQ, (_cpRSAPrivateKeyCtx*)mem.data(), size);
        k = RSA_PRV((_cpRSAPrivateKeyCtx*)mem.data());
    }
};

/* The numbers of a key engine: modulus, R, R^2. */
void secretEngine(const gsModEngine* e) { qelct::secret(e->pModulus, 12 * (size_t)e->modLen); }
bool sameEngine(const gsModEngine* a, const gsModEngine* b)
{
    qelct::release(a->pModulus, 12 * (size_t)a->modLen);
    qelct::release(&a->montFactor, sizeof a->montFactor);
    return a->modLen == b->modLen && a->montFactor == b->montFactor &&
           memcmp(a->pModulus, b->pModulus, 12 * (size_t)a->modLen) == 0;
}

/* A key set from secret operands gives the key set from public copies, and decrypts in
 * constant time with all of it secret. The factors may differ in size (Q of more words than P). */
void type2Case(int bitsP, int bitsQ, uint64_t s)
{
    const std::vector<uint32_t> p = randomOdd(s, bitsP), q = randomOdd(s, bitsQ);
    const int nP = (int)p.size(), nQ = (int)q.size(), nN = (bitsP + bitsQ + 31) / 32;
    std::vector<uint32_t> dp = randomOdd(s, bitsP - 1), dq = randomOdd(s, bitsQ - 1),
                          qi = randomOdd(s, bitsP - 1), x(nN);
    for (auto& w : x) w = next(s);
    x[nN - 1] = 0; /* below N */
    Num P(p, nP), Q(q, nQ), DP(dp, nP), DQ(dq, nQ), QI(qi, nP), X(x, nN), Y({0}, nN + 1), R({0}, nN + 1);
    const int maxF = bitsP > bitsQ ? bitsP : bitsQ;
    Type2Key pub(maxF, maxF), sec(maxF, maxF);
    QEL_CT_EXPECT(qelsRSA_SetPrivateKeyType2(&P.s, &Q.s, &DP.s, &DQ.s, &QI.s, pub.k) == qelStsNoErr);
    int bufSize = 0;
    qelsRSA_GetBufferSizePrivateKey(&bufSize, pub.k);
    std::vector<uint32_t> buffer(bufSize / 4);
    gsRSAprv_cipher_crt(&R.s, &X.s, pub.k, buffer.data());

    /* the setter reads each operand's top word for its size, and P's and Q's low bit */
    secretButOdd(P.number.data(), nP - 1);
    secretButOdd(Q.number.data(), nQ - 1);
    qelct::secret(DP.number.data(), 4 * (size_t)(DP.s.size - 1));
    qelct::secret(DQ.number.data(), 4 * (size_t)(DQ.s.size - 1));
    qelct::secret(QI.number.data(), 4 * (size_t)(QI.s.size - 1));
    QEL_CT_EXPECT(qelsRSA_SetPrivateKeyType2(&P.s, &Q.s, &DP.s, &DQ.s, &QI.s, sec.k) == qelStsNoErr);
    QEL_CT_EXPECT(qelct::reveal(sec.k->bitsN) == pub.k->bitsN);
    qelct::release(&sec.k->bitsN, sizeof sec.k->bitsN);

    /* all of the private key secret for the decryption */
    secretEngine(sec.k->pMontP);
    secretEngine(sec.k->pMontQ);
    qelct::secret(sec.k->pDp, 4 * (size_t)nP);
    qelct::secret(sec.k->pDq, 4 * (size_t)nQ);
    qelct::secret(sec.k->pQinv, 4 * (size_t)nP);
    gsRSAprv_cipher_crt(&Y.s, &X.s, sec.k, buffer.data());
    qelct::release(&Y.s.size, sizeof Y.s.size);
    qelct::release(Y.number.data(), 4 * (size_t)(nN + 1));
    QEL_CT_EXPECT(Y.s.size == R.s.size);
    QEL_CT_EXPECT(memcmp(Y.number.data(), R.number.data(), 4 * (size_t)R.s.size) == 0);
    QEL_CT_EXPECT(qelct::allDefined(buffer.data(), 4 * buffer.size()));

    QEL_CT_EXPECT(sameEngine(sec.k->pMontP, pub.k->pMontP));
    QEL_CT_EXPECT(sameEngine(sec.k->pMontQ, pub.k->pMontQ));
    QEL_CT_EXPECT(sameEngine(sec.k->pMontN, pub.k->pMontN));
    qelct::release(sec.k->pQinv, 4 * (size_t)nP);
    QEL_CT_EXPECT(memcmp(sec.k->pQinv, pub.k->pQinv, 4 * (size_t)nP) == 0);
}

QEL_CT_CASE(type2_set_and_decrypt)
{
    type2Case(512, 512, 11);
    type2Case(200, 170, 12);
    type2Case(256, 768, 13);
}

}  // namespace
