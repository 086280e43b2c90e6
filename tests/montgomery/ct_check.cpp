/* Constant-time check of the secret-exponent paths, run under valgrind's memcheck: the exponent
 * is marked undefined, so any conditional jump or memory address that depends on it is reported
 * as a use of an uninitialised value (and the run fails with --error-exitcode).
 *
 *   ct_check            uniform binary, scrambled fixed window, constant-time table read
 *   ct_check variable   the variable-time binary method, which must be reported (the check
 *                       has teeth)
 *
 * The fixed-window form chooses its width and window count from the exponent's bit count, which
 * is public: the word holding the exponent's leading one stays defined (the windows it feeds are
 * read by the same code as all others). The results are compared with the
 * variable-time method on a defined copy of the exponent. */
#include <valgrind/memcheck.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "modular/mod_exp.h"

namespace {

const int N = 32; /* 1024-bit modulus and exponent */

uint32_t next(uint64_t& s)
{
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 32);
}

struct Engine {
    std::vector<uint32_t> mem;
    gsModEngine* e;
    Engine(const uint32_t* m, const gsModMethod* method)
    {
        int size = 0;
        gsModEngineGetSize(32 * N, 4, &size);
        mem.resize(size / 4);
        e = (gsModEngine*)mem.data();
        gsModEngineInit(e, m, 32 * N, 4, method);
    }
};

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

int report(const char* what, const uint32_t* got, const uint32_t* want)
{
    VALGRIND_MAKE_MEM_DEFINED(got, 4 * N);
    if (memcmp(got, want, 4 * N) != 0) {
        printf("%s: wrong result\n", what);
        return 1;
    }
    printf("%s: ok\n", what);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t seed = 20261216;
    uint32_t m[N], x[N], e[N];
    for (int i = 0; i < N; i++) {
        m[i] = next(seed);
        x[i] = next(seed);
        e[i] = next(seed);
    }
    m[0] |= 1;
    m[N - 1] |= 0x80000000u;
    x[N - 1] &= 0x7FFFFFFFu; /* x < m */
    e[N - 1] |= 0x80000000u; /* the bit count is 32*N */

    Engine eng(m, gsModArithDLP());
    gsModEngine* g = eng.e;
    uint32_t xm[N], want[N], r[N];
    gs_mont_encode(xm, x, g);
    cpMontExpBin_BNU(want, xm, N, e, N, g);

    if (argc > 1 && !strcmp(argv[1], "variable")) {
        VALGRIND_MAKE_MEM_UNDEFINED(e, sizeof e);
        cpMontExpBin_BNU(r, xm, N, e, N, g);
        return report("variable-time binary", r, want);
    }

    int failed = 0;
    /* uniform binary: every exponent bit secret */
    VALGRIND_MAKE_MEM_UNDEFINED(e, sizeof e);
    cpMontExpBin_BNU_sscm(r, xm, N, e, N, g);
    failed |= report("uniform binary", r, want);

    /* scrambled fixed window: every word secret but the top one */
    State X(N), E(N);
    memcpy(X.number.data(), xm, sizeof xm);
    memcpy(E.number.data(), e, sizeof e);
    VALGRIND_MAKE_MEM_DEFINED(E.number.data(), 4 * N); /* the copy carried e's marks */
    VALGRIND_MAKE_MEM_UNDEFINED(E.number.data(), 4 * (N - 1));
    std::vector<uint8_t> table(((size_t)N * 4 << cpMontExp_WinSize(32 * N)) + 63);
    cpMontExpWin_BN_sscm(&X.bn, &X.bn, &E.bn, g, table.data());
    failed |= report("scrambled fixed window", X.number.data(), want);

    /* constant-time table read with a secret index */
    std::vector<uint32_t> tbl(gsGetScrambleBufferSize(N, 5));
    for (int i = 0; i < 32; i++) {
        uint32_t v[N];
        for (int j = 0; j < N; j++)
            v[j] = (uint32_t)(i * 1000 + j);
        gsScramblePut(tbl.data(), i, v, N, 5);
    }
    int idx = 21;
    VALGRIND_MAKE_MEM_UNDEFINED(&idx, sizeof idx);
    uint32_t got[N], ref[N];
    gsScrambleGet_sscm(got, N, tbl.data(), idx, 5);
    gsScrambleGet(ref, N, tbl.data(), 21, 5);
    failed |= report("scrambled table read", got, ref);
    return failed;
}
