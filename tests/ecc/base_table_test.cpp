/* The six base-point descriptors and their selectors: every index of the first, second and last
 * slot gives its entry (zeros for 0 and beyond the slot), and the entries are the multiples the
 * walks compute: slot 1 entry j - 1 = j * 2^w * G, slot 0 entry N - 1 = N * G. */
#include "mul_fixture.h"
#include "ecc/data/precomputed_tables.h"

using namespace ecctest;

namespace {

struct Descriptor {
    const char* curve;
    const cpPrecompBaseTable* table;
    int w, slots;
    cpSelectAffinePoint select;
    const uint32_t* words;
};

// In each row slots is the least count with slots * w above the field's bit length: 37 * 7 = 259
// for 256 bits, 105 * 5 = 525 for 521. The SM2 row can use the P-256 selector because both tables
// have entries of 16 words.
const Descriptor kDescriptors[] = {
    {"secp192r1", gfpec_precom_nistP192r1_fun(), 7, 28, p192r1_select_ap_w7, ec_p192r1_precomputed},
    {"secp224r1", gfpec_precom_nistP224r1_fun(), 7, 33, p224r1_select_ap_w7, ec_p224r1_precomputed},
    {"secp256r1", gfpec_precom_nistP256r1_fun(), 7, 37, p256r1_select_ap_w7, ec_p256r1_precomputed},
    {"secp384r1", gfpec_precom_nistP384r1_fun(), 5, 77, p384r1_select_ap_w5, ec_p384r1_precomputed},
    {"secp521r1", gfpec_precom_nistP521r1_fun(), 5, 105, p521r1_select_ap_w5, ec_p521r1_precomputed},
    {"tpmSM2_p256", gfpec_precom_sm2_fun(), 7, 37, p256r1_select_ap_w7, precomputed_ec_sm2},
};

TEST(EcBaseTable, DescriptorsAndSelectors)
{
    for (const Descriptor& d : kDescriptors) {
        SCOPED_TRACE(d.curve);
        EXPECT_EQ(d.table->w, d.w);
        EXPECT_EQ(d.table->select, d.select);
        EXPECT_EQ(d.table->table, d.words);
        // An entry is x then y, and a slot holds N = 2^(w - 1) of them: for secp256r1, 64 entries
        // of 16 words, 1024 words in all.
        const int elemLen = curvetest::curve(d.curve).pWords, entry = 2 * elemLen, N = 1 << (d.w - 1);
        for (int slot : {0, 1, d.slots - 1}) {
            const uint32_t* s = d.words + (size_t)slot * N * entry;
            // Dropping the top bit of 0x80000001 would leave 1 and return the first entry, so this
            // index shows that the whole word counts.
            for (int idx : {-1, 0, 1, 2, N - 1, N, N + 1, 1 << 16, (int)0x80000001}) {
                SCOPED_TRACE("slot " + std::to_string(slot) + " idx " + std::to_string(idx));
                // The nonzero fill shows whether an index outside 1..N really writes its zeros.
                Words out(entry + 1, 0xA5A5A5A5);
                d.select(out.data(), s, idx);
                const Words want = idx >= 1 && idx <= N ? Words(s + (size_t)(idx - 1) * entry, s + (size_t)idx * entry)
                                                        : Words(entry, 0);
                EXPECT_EQ(Words(out.begin(), out.begin() + entry), want);
                EXPECT_EQ(out[entry], 0xA5A5A5A5u) << "written past the entry";
            }
        }
    }
}

TEST(EcBaseTable, EntriesAreTheWalksMultiples)
{
    for (const Descriptor& d : kDescriptors) {
        SCOPED_TRACE(d.curve);
        MulCurve m(d.curve);
        const int n = m.n(), N = 1 << (d.w - 1);
        // Slot 0 ends with N * G and slot 1 starts with 2^w * G: 64G and 128G for w = 7,
        // neighbours in the table.
        std::vector<std::pair<int, uint32_t>> cases = {{0, (uint32_t)N}, {1, 1u << d.w}};
        if (std::string(d.curve) == "secp256r1")
            for (int j : {2, 3, 63, 64})
                cases.push_back({1, (uint32_t)j << 7});
        for (auto [slot, k] : cases) {
            SCOPED_TRACE(std::to_string(k) + "G");
            Point R(n);
            gfec_MulPoint(R, *m.G(), &k, 1, m.ec(), m.scratch());
            Words xy(2 * n);
            // The coordinates come back in the field's internal form, the form of the table, so
            // the words compare without decoding.
            ASSERT_EQ(gfec_GetPoint(xy.data(), xy.data() + n, R, m.ec()), 1);
            // Undoes the weight of slot 1: k = 384 with w = 7 gives j = 3, whose entry starts at
            // word (64 + 3 - 1) * 16 = 1056.
            const uint32_t j = slot == 0 ? k : k >> d.w;
            const uint32_t* e = d.words + ((size_t)slot * N + j - 1) * 2 * n;
            EXPECT_EQ(xy, Words(e, e + 2 * n));
        }
    }
}

}  // namespace
