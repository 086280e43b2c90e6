/* Scrambled window tables: buffer sizes, layout, and the constant-time read against the direct
 * one for every width and index. */
#include "mont_fixture.h"

namespace {

TEST(Scramble, BufferSizes)
{
    // The size is in words: len * 2^w, rounded up to a multiple of 16. So 3 words at width 2 need
    // 12 and get 16, 5 words at width 3 need 40 and get 48, while 8 * 16 = 128 is already a
    // multiple.
    EXPECT_EQ(gsGetScrambleBufferSize(8, 4), 128);
    EXPECT_EQ(gsGetScrambleBufferSize(3, 2), 16);
    EXPECT_EQ(gsGetScrambleBufferSize(1, 1), 16);
    EXPECT_EQ(gsGetScrambleBufferSize(64, 6), 4096);
    EXPECT_EQ(gsGetScrambleBufferSize(5, 3), 48);
}

TEST(Scramble, PutThenGetEveryIndex)
{
    for (int w = 1; w <= 6; w++) {
        const int entries = 1 << w;
        for (int len : {1, 3, 8}) {
            std::vector<uint32_t> tbl(gsGetScrambleBufferSize(len, w), 0xDEADBEEFu);
            for (int i = 0; i < entries; i++) {
                std::vector<uint32_t> val(len);
                for (int j = 0; j < len; j++)
                    val[j] = (uint32_t)(i * 0x01000193u + j * 0x9E3779B9u);
                gsScramblePut(tbl.data(), i, val.data(), len, w);
                // Word j of entry i lies at j * 2^w + i, so equal words of all entries are
                // neighbours: with len 3 and w 2, word 2 of entry 1 is at 2 * 4 + 1 = 9.
                EXPECT_EQ(tbl[(size_t)(len - 1) * entries + i], val[len - 1]) << "layout";
            }
            for (int i = 0; i < entries; i++) {
                // The masked buffer starts nonzero, so a read that only merged into the old
                // contents would show.
                std::vector<uint32_t> direct(len), masked(len, 0x77777777u);
                EXPECT_EQ(gsScrambleGet(direct.data(), len, tbl.data(), i, w), direct.data());
                gsScrambleGet_sscm(masked.data(), len, tbl.data(), i, w);
                EXPECT_EQ(masked, direct) << "w=" << w << " i=" << i;
                // Ties the result to the value put in; the two reads could otherwise agree on a
                // wrong entry.
                EXPECT_EQ(direct[0], (uint32_t)(i * 0x01000193u));
            }
            /* an index outside the table matches no entry */
            std::vector<uint32_t> none(len, 1);
            gsScrambleGet_sscm(none.data(), len, tbl.data(), -1, w);
            EXPECT_EQ(none, std::vector<uint32_t>(len, 0));
            gsScrambleGet_sscm(none.data(), len, tbl.data(), entries, w);
            EXPECT_EQ(none, std::vector<uint32_t>(len, 0));
        }
    }
}

TEST(Scramble, LengthZeroTouchesNothing)
{
    uint32_t tbl[4] = {1, 2, 3, 4}, val[1] = {9};
    gsScramblePut(tbl, 1, val, 0, 1);
    gsScrambleGet(val, 0, tbl, 1, 1);
    gsScrambleGet_sscm(val, 0, tbl, 1, 1);
    EXPECT_EQ(tbl[1], 2u);
    EXPECT_EQ(val[0], 9u);
}

}  // namespace
