/* The descriptors of the six precomputed base-point tables and their selectors: one template
 * over the entry count and the entry's words, instantiated per table shape. */
#include "ecc/gfpec.h"
#include "ecc/data/precomputed_tables.h"
#include "frame/constant_time.h"

/* out (W words) := entry idx - 1 of the N entries of W words at slot, zeros for idx = 0 or above
 * N. Every word of the slot is read and ANDed with its entry's mask (all ones for the wanted
 * one), in 16-byte lanes and, for W = 4j + 2, one 8-byte lane. */
template <int N, int W>
static inline void selectAffine(uint32_t* out, const uint32_t* slot, int32_t idx)
{
    static_assert(W % 2 == 0, "an entry is x|y of equal lengths");
    constexpr int V = W / 4;
    constexpr bool TAIL = W % 4 != 0;
    __m128i acc[V];
    uint64_t tail = 0;
    for (int j = 0; j < V; j++)
        acc[j] = _mm_setzero_si128();
    for (int k = 0; k < N; k++, slot += W) {
        const uint32_t mask = cpCtMaskEq32((uint32_t)k + 1, (uint32_t)idx);
        const __m128i m = _mm_set1_epi32((int)mask);
        for (int j = 0; j < V; j++)
            acc[j] = _mm_or_si128(acc[j], _mm_and_si128(m, _mm_loadu_si128((const __m128i*)(slot + 4 * j))));
        if (TAIL) {
            uint64_t last;
            memcpy(&last, slot + 4 * V, 8);
            tail |= last & ((uint64_t)mask << 32 | mask);
        }
    }
    for (int j = 0; j < V; j++)
        _mm_storeu_si128((__m128i*)(out + 4 * j), acc[j]);
    if (TAIL)
        memcpy(out + 4 * V, &tail, 8);
}

void p192r1_select_ap_w7(uint32_t* pOut, const uint32_t* pSlot, int32_t idx) { selectAffine<64, 12>(pOut, pSlot, idx); }
void p224r1_select_ap_w7(uint32_t* pOut, const uint32_t* pSlot, int32_t idx) { selectAffine<64, 14>(pOut, pSlot, idx); }
void p256r1_select_ap_w7(uint32_t* pOut, const uint32_t* pSlot, int32_t idx) { selectAffine<64, 16>(pOut, pSlot, idx); }
void p384r1_select_ap_w5(uint32_t* pOut, const uint32_t* pSlot, int32_t idx) { selectAffine<16, 24>(pOut, pSlot, idx); }
void p521r1_select_ap_w5(uint32_t* pOut, const uint32_t* pSlot, int32_t idx) { selectAffine<16, 34>(pOut, pSlot, idx); }

/* SM2's table has P-256's shape and shares its selector. */
static const cpPrecompBaseTable kP192 = {7, p192r1_select_ap_w7, ec_p192r1_precomputed};
static const cpPrecompBaseTable kP224 = {7, p224r1_select_ap_w7, ec_p224r1_precomputed};
static const cpPrecompBaseTable kP256 = {7, p256r1_select_ap_w7, ec_p256r1_precomputed};
static const cpPrecompBaseTable kP384 = {5, p384r1_select_ap_w5, ec_p384r1_precomputed};
static const cpPrecompBaseTable kP521 = {5, p521r1_select_ap_w5, ec_p521r1_precomputed};
static const cpPrecompBaseTable kSM2 = {7, p256r1_select_ap_w7, precomputed_ec_sm2};

const cpPrecompBaseTable* gfpec_precom_nistP192r1_fun(void) { return &kP192; }
const cpPrecompBaseTable* gfpec_precom_nistP224r1_fun(void) { return &kP224; }
const cpPrecompBaseTable* gfpec_precom_nistP256r1_fun(void) { return &kP256; }
const cpPrecompBaseTable* gfpec_precom_nistP384r1_fun(void) { return &kP384; }
const cpPrecompBaseTable* gfpec_precom_nistP521r1_fun(void) { return &kP521; }
const cpPrecompBaseTable* gfpec_precom_sm2_fun(void) { return &kSM2; }
