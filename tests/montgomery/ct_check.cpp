/* Constant time of the secret-exponent paths under valgrind's memcheck: the exponent (or
 * scalar, or key) is marked secret, so any conditional jump or memory address that depends on
 * it is reported. The results are compared with the variable-time method on a public copy.
 *
 * The fixed-window forms choose their width and window count from the exponent's bit count,
 * which is public: the word holding the exponent's leading one stays public (the windows it
 * feeds are read by the same code as all others). The control `variable_binary` runs the
 * variable-time binary method on a secret exponent, which must be reported. */
#include <cstring>
#include <vector>
#include "modular/mod_order.h"
#include "modular/window_walk.h"
#include "support/ct/ct_check.h"
#include "support/engine.h"

using qelct::secret;

namespace {

const int N = 32; /* 1024-bit modulus and exponent */

uint32_t next(uint64_t& s)
{
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 32);
}

/* A state of n words built by hand over vectors (no big-number export needed). */
struct State {
    std::vector<uint32_t> number, buffer;
    _cpBigNum bn;
    explicit State(int n) : number(n + 1), buffer(n + 1)
    {
        bn.id = BN_ID;
        bn.sign = qelBigNumPositive;
        bn.size = n;
        bn.room = n;
        bn.number = number.data();
        bn.buffer = buffer.data();
    }
};

bool same(const uint32_t* got, const uint32_t* want, int n)
{
    qelct::release(got, 4 * (size_t)n);
    return memcmp(got, want, 4 * (size_t)n) == 0;
}

/* A 1024-bit odd modulus, a base below it in Montgomery form and a full-length exponent, with
 * the variable-time result on public data. */
struct Fixture {
    uint32_t m[N], x[N], e[N], xm[N], want[N];
    qeltest::EngineMemory eng;
    Fixture() : eng(make(), 32 * N, 4, gsModArithDLP())
    {
        gs_mont_encode(xm, x, eng.get());
        cpMontExpBin_BNU(want, xm, N, e, N, eng.get());
    }
    const uint32_t* make()
    {
        uint64_t seed = 20261216;
        for (int i = 0; i < N; i++) {
            m[i] = next(seed);
            x[i] = next(seed);
            e[i] = next(seed);
        }
        m[0] |= 1;
        m[N - 1] |= 0x80000000u;
        x[N - 1] &= 0x7FFFFFFFu; /* x < m */
        e[N - 1] |= 0x80000000u; /* the bit count is 32*N */
        return m;
    }
};

/* A binary method over the fixture's secret exponent. */
void binaryCase(int (*exp)(uint32_t*, const uint32_t*, int, const uint32_t*, int, gsModEngine*))
{
    Fixture f;
    uint32_t r[N];
    secret(f.e, sizeof f.e);
    exp(r, f.xm, N, f.e, N, f.eng.get());
    QEL_CT_EXPECT(same(r, f.want, N));
}

}  // namespace

QEL_CT_CASE(uniform_binary) { binaryCase(cpMontExpBin_BNU_sscm); }

QEL_CT_CASE(scrambled_fixed_window)
{
    Fixture f;
    State X(N), E(N);
    memcpy(X.number.data(), f.xm, sizeof f.xm);
    memcpy(E.number.data(), f.e, sizeof f.e);
    secret(E.number.data(), 4 * (N - 1)); /* every word but the top one */
    std::vector<uint8_t> table(((size_t)N * 4 << cpMontExp_WinSize(32 * N)) + 63);
    cpMontExpWinBits_BN_sscm(&X.bn, &X.bn, E.number.data(), 32 * N, f.eng.get(), table.data());
    QEL_CT_EXPECT(same(X.number.data(), f.want, N));
}

QEL_CT_CASE(scrambled_table_read)
{
    std::vector<uint32_t> tbl(gsGetScrambleBufferSize(N, 5));
    for (int i = 0; i < 32; i++) {
        uint32_t v[N];
        for (int j = 0; j < N; j++)
            v[j] = (uint32_t)(i * 1000 + j);
        gsScramblePut(tbl.data(), i, v, N, 5);
    }
    int idx = 21;
    secret(&idx, sizeof idx);
    uint32_t got[N], ref[N];
    gsScrambleGet_sscm(got, N, tbl.data(), idx, 5);
    gsScrambleGet(ref, N, tbl.data(), 21, 5);
    QEL_CT_EXPECT(same(got, ref, N));
}

/* The Booth walk with both constant-time table reads, on a toy group (Z/2^32, addition): the
 * scalar's digits, signs, reads and the masked negation are all on the secret. */
namespace {
struct AddSteps {
    uint32_t acc;
    void square() { acc += acc; }
    void assign(const uint32_t* entry, uint32_t negative) { acc = (entry[0] ^ negative) - negative; }
    void multiply(const uint32_t* entry, uint32_t negative) { acc += (entry[0] ^ negative) - negative; }
};
}  // namespace

QEL_CT_CASE(booth_walk)
{
    const uint32_t P = 0x9E3779B9u, Q = 0x7F4A7C15u;
    uint32_t kP[3] = {0x89ABCDEFu, 0x01234567u, 0x5}, kQ[3] = {0xFEDCBA98u, 0x76543210u, 0x3};
    const uint32_t wantP = P * kP[0], wantPQ = P * kP[0] + Q * kQ[0]; /* mod 2^32 */
    alignas(64) uint32_t scrambled[16], plainP[16], plainQ[16];
    for (int j = 0; j < 16; j++) {
        const uint32_t vp = P * (uint32_t)(j + 1), vq = Q * (uint32_t)(j + 1);
        gsScramblePut(scrambled, j, &vp, 1, 4);
        plainP[j] = vp;
        plainQ[j] = vq;
    }
    secret(kP, sizeof kP);
    secret(kQ, sizeof kQ);
    uint32_t read0[1], read1[1];
    gsWindowStream s[2] = {{kP, 3, gsWindowTableOf(gsTableScrambled, scrambled, 1, 4), read0},
                           {kQ, 3, gsWindowTableOf(gsTableScan, plainQ, 1, 4), read1}};
    s[0].table.offset = s[1].table.offset = -1;
    AddSteps one = {0};
    gsWindowWalk(one, s, 1, gsDigitsBooth, 67, 5);
    QEL_CT_EXPECT(qelct::reveal(one.acc) == wantP);
    s[0].table = gsWindowTableOf(gsTableScan, plainP, 1, 4);
    s[0].table.offset = -1;
    AddSteps joint = {0};
    gsWindowWalk(joint, s, 2, gsDigitsBooth, 67, 5);
    QEL_CT_EXPECT(qelct::reveal(joint.acc) == wantPQ);
}

/* Inversion and the signing equation modulo a prime with the key and k secret. */
QEL_CT_CASE(prime_order_signing)
{
    /* the order of the P-256 group */
    const uint32_t n[8] = {0xFC632551u, 0xF3B9CAC2u, 0xA7179E84u, 0xBCE6FAADu,
                           0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu};
    qeltest::EngineMemory eng(n, 256, 4, gsModArithMont());
    gsModEngine* e = eng.get();
    uint32_t k[8], x[8], r[8], h[8], s[8], sPublic[8], work[8], inv[8], invPublic[8];
    uint64_t seed = 7;
    for (int i = 0; i < 8; i++) {
        k[i] = next(seed);
        x[i] = next(seed);
        r[i] = next(seed);
        h[i] = next(seed);
    }
    k[7] = x[7] = r[7] = h[7] = 0x7FFFFFFFu; /* below n */
    gsModSignCore(sPublic, k, x, r, h, e, work);
    gsModInvPrime(invPublic, k, e);
    secret(k, sizeof k);
    secret(x, sizeof x);
    QEL_CT_EXPECT(qelct::reveal(gsModInvPrime(inv, k, e)) == ~0u);
    QEL_CT_EXPECT(qelct::reveal(gsModSignCore(s, k, x, r, h, e, work)) == ~0u);
    QEL_CT_EXPECT(same(inv, invPublic, 8));
    QEL_CT_EXPECT(same(s, sPublic, 8));
    QEL_CT_EXPECT(qelct::allDefined(work, sizeof work)); /* k^-1 wiped */
    QEL_CT_EXPECT(qelct::allDefined(e->pPool, 4 * (size_t)e->poolLen * e->peLen));
}

/* Modulo a composite order the inverse's check is a mask on the same path: a k that shares a
 * factor with n and a k whose n-2nd power is not its inverse fail, a Fermat liar passes. */
QEL_CT_CASE(composite_order_inverse)
{
    /* n = 3 * 3770807 * 102737900891 */
    const uint32_t n[2] = {0xE9E34527u, 0x102103D3u};
    qeltest::EngineMemory eng(n, 61, 4, gsModArithMont());
    const uint32_t ks[3][2] = {{3, 0}, {2, 0}, {0x79D16064u, 0x1C25F7u}};
    const uint32_t want[3] = {0, 0, ~0u};
    for (int i = 0; i < 3; i++) {
        uint32_t k[2] = {ks[i][0], ks[i][1]}, inv[2];
        secret(k, sizeof k);
        QEL_CT_EXPECT(qelct::reveal(gsModInvPrime(inv, k, eng.get())) == want[i]);
    }
}

/* The check sees a secret exponent: the variable-time method must be reported. */
QEL_CT_CONTROL(variable_binary) { binaryCase(cpMontExpBin_BNU); }
