/* Constant-time check of the private RSA paths under valgrind's memcheck: the exponents, the
 * bases and qInv are marked secret, so a branch or an address that depends on them fails the
 * run. Results are compared with the public (variable-time) engines on defined copies.
 *
 *   private engines   both families, base and exponent secret, exponent over the modulus size
 *   type 1 RSADP      d and X secret
 *   type 2 RSADP      dP, dQ and qInv secret (X is public ciphertext); the scratch is wiped */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "modular/rsa_internal.h"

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

struct Engine {
    std::vector<uint32_t> mem;
    gsModEngine* e;
    Engine(const std::vector<uint32_t>& m, int bits)
    {
        int size = 0;
        gsModEngineGetSize(bits, 2, &size);
        mem.resize(size / 4 + 1);
        e = (gsModEngine*)mem.data();
        gsModEngineInit(e, m.data(), bits, 2, gsModArithRSA());
    }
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

QEL_CT_CASE(type2_decrypt)
{
    uint64_t s = 11;
    const int half = 512;
    const std::vector<uint32_t> p = randomOdd(s, half), q = randomOdd(s, half);
    std::vector<uint32_t> dp(16), dq(16), qi(16), x(32);
    for (int i = 0; i < 16; i++) {
        dp[i] = next(s);
        dq[i] = next(s);
        qi[i] = next(s);
    }
    dp[15] &= 0x7FFFFFFF;
    dq[15] &= 0x7FFFFFFF;
    qi[15] &= 0x7FFFFFFF;
    for (auto& w : x) w = next(s);
    x[31] = (uint32_t)(((uint64_t)p[15] * q[15]) >> 32) / 2;
    Num P(p, 16), Q(q, 16), DP(dp, 16), DQ(dq, 16), QI(qi, 16), X(x, 32), Y({0}, 32);
    int size = 0;
    qelsRSA_GetSizePrivateKeyType2(half, half, &size);
    std::vector<uint8_t> mem(size);
    auto* key = (_cpRSAPrivateKeyCtx*)mem.data();
    qelsRSA_InitPrivateKeyType2(half, half, key, size);
    QEL_CT_EXPECT(qelsRSA_SetPrivateKeyType2(&P.s, &Q.s, &DP.s, &DQ.s, &QI.s, key) == qelStsNoErr);
    int bufSize = 0;
    qelsRSA_GetBufferSizePrivateKey(&bufSize, key);
    std::vector<uint32_t> buffer(bufSize / 4);
    _cpRSAPrivateKeyCtx* k = RSA_PRV(key);

    Num R({0}, 32);
    gsRSAprv_cipher_crt(&R.s, &X.s, k, buffer.data());

    qelct::secret(k->pDp, 4 * 16);
    qelct::secret(k->pDq, 4 * 16);
    qelct::secret(k->pQinv, 4 * 16);
    gsRSAprv_cipher_crt(&Y.s, &X.s, k, buffer.data());
    qelct::release(&Y.s.size, sizeof Y.s.size);
    qelct::release(Y.number.data(), 4 * 33);
    QEL_CT_EXPECT(Y.s.size == R.s.size);
    QEL_CT_EXPECT(memcmp(Y.number.data(), R.number.data(), 4 * R.s.size) == 0);
    QEL_CT_EXPECT(qelct::allDefined(buffer.data(), 4 * buffer.size()));
}

}  // namespace

int main() { return qelct::runAll(); }
