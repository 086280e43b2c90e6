/* Constant-time check of the secret DL paths under valgrind's memcheck: the private exponent of
 * key generation, public keys and Diffie-Hellman (processed over R's size whatever its own), and
 * the signing arithmetic with x and k secret. Results are compared with FIPS 186-2's example. */
#include <cstring>
#include <string>
#include <vector>
#include "support/ct/ct_check.h"
#include "dl/dlp_internal.h"
#include "frame/constant_time_words.h"
#include "modular/mod_order.h"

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
    Num(const std::string& hex, int room)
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
};

/* FIPS 186-2, Appendix 5. */
const char* kP = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9adac32ab7aac"
                 "49693dfbf83724c2ec0736ee31c80291";
const char* kQ = "c773218c737ec8ee993b4f2ded30f48edace915f";
const char* kG = "626d027839ea0a13413163a55b4cb500299d5522956cefcb3bff10f399ce2c2e71cb9de5fa24babf58e5b79521925c9c"
                 "c42e9f6f464b088cc572af53e6d78802";
const char* kX = "2070b3223dba372fde1c0ffc7b2e3b498b260614";
const char* kY = "19131871d75b1612a819f29d78d1b0d7346f7aa77bb62a859bfd6c5675da9d212d3a36ef1672ef660b8c7c255cc0ec74"
                 "858fba33f44c06699630a76b030ee333";
const char* kK = "358dad571462710f50e254cf1a376b2bdeaadfbf";
const char* kH = "a9993e364706816aba3e25717850c26c9cd0d89d";
const char* kR = "8bac1ab66410435cb7181f95b16ab97c92b341c0";
const char* kS = "41e2345f1f56df2458f426d155b4ba2db6dcd8c8";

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
        Num p(kP, 16), q(kQ, 5), g(kG, 16);
        qelsDLPSet(p.bn, q.bn, g.bn, ctx);
        ctx = DLP_STATE(ctx);
    }
};

/* G^x for a secret x of fewer bits than R: the same work as for a full-size one. */
QEL_CT_CASE(power_of_generator)
{
    Ctx c;
    for (const char* x : {kX, "5"}) {
        Num X(x, 5);
        qelct::secret(X.bn->number, 4 * 5);
        std::vector<uint32_t> y(16);
        BigNumList* list = dlpList(c.ctx);
        dlpPowSecret(y.data(), c.ctx->pGenc, X.bn, &list, c.ctx);
        qelct::release(y.data(), 4 * 16);
        Num out("0", 16);
        dlpDecodeP(out.bn, y.data(), c.ctx);
        if (x == kX)
            QEL_CT_EXPECT(memcmp(out.bn->number, words(kY, 16).data(), 64) == 0);
    }
}

QEL_CT_CASE(signature_arithmetic)
{
    Ctx c;
    std::vector<uint32_t> x = words(kX, 5), k = words(kK, 5), r = words(kR, 5), h = words(kH, 5), s(5), work(5);
    qelct::secret(x.data(), 20);
    qelct::secret(k.data(), 20);
    const uint32_t inverted =
        gsModSignCore(s.data(), k.data(), x.data(), r.data(), h.data(), c.ctx->pEngR, work.data());
    qelct::release(s.data(), 20);
    QEL_CT_EXPECT(qelct::reveal(inverted) == ~0u);
    QEL_CT_EXPECT(s == words(kS, 5));
}

QEL_CT_CASE(range_masks)
{
    std::vector<uint32_t> k = words(kK, 5), q = words(kQ, 5);
    qelct::secret(k.data(), 20);
    const uint32_t ok = ~cpCtIsZeroWords(k.data(), 5) & cpCtLessWords(k.data(), q.data(), 5);
    QEL_CT_EXPECT(qelct::reveal(ok) == 0xFFFFFFFFu);
}

}  // namespace
