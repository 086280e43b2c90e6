/* Scrambled window tables: 2^w entries of len words stored interleaved, word j of entry i at
 * word j*2^w + i, so that one word of every entry lies in one run of 2^w words. The
 * constant-time read touches every word of every run and keeps the wanted entry's by mask. */
#include <emmintrin.h>
#include "modular/mod_exp.h"
#include "frame/constant_time.h"

int gsGetScrambleBufferSize(int len, int w)
{
    return ((len * 4 << w) + 63) / 64 * 64 / 4;
}

void gsScramblePut(uint32_t* tbl, int idx, const uint32_t* val, int len, int w)
{
    for (int j = 0; j < len; j++)
        tbl[(j << w) + idx] = val[j];
}

uint32_t* gsScrambleGet(uint32_t* val, int len, const uint32_t* tbl, int idx, int w)
{
    for (int j = 0; j < len; j++)
        val[j] = tbl[(j << w) + idx];
    return val;
}

/* w >= 2: the run of each word is 2^(w-2) vectors of four entries. */
QEL_INLINE void scanRuns(uint32_t* val, int len, const uint32_t* tbl, const uint32_t* masks, int w)
{
    const int vectors = 1 << (w - 2);
    __m128i mv[16];
    for (int k = 0; k < vectors; k++)
        mv[k] = _mm_loadu_si128((const __m128i*)(masks + 4 * k));
    for (int j = 0; j < len; j++) {
        const __m128i* run = (const __m128i*)(tbl + ((size_t)j << w));
        __m128i acc = _mm_and_si128(_mm_loadu_si128(run), mv[0]);
        for (int k = 1; k < vectors; k++)
            acc = _mm_or_si128(acc, _mm_and_si128(_mm_loadu_si128(run + k), mv[k]));
        acc = _mm_or_si128(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
        acc = _mm_or_si128(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
        val[j] = (uint32_t)_mm_cvtsi128_si32(acc);
    }
}

QEL_HOT_KERNEL void gsScrambleGet_sscm(uint32_t* val, int len, const uint32_t* tbl, int idx, int w)
{
    /* One mask per entry, all ones for the entry idx (compared on all 32 bits: an idx outside
     * the table reads zeros). */
    uint32_t masks[64];
    const int entries = 1 << w;
    for (int i = 0; i < entries && i < 64; i++)
        masks[i] = cpCtMaskEqInt(i, idx);

    switch (w) {
    /* The width is a constant in each call, so every loop below unrolls for its table. */
    case 2: scanRuns(val, len, tbl, masks, 2); return;
    case 3: scanRuns(val, len, tbl, masks, 3); return;
    case 4: scanRuns(val, len, tbl, masks, 4); return;
    case 5: scanRuns(val, len, tbl, masks, 5); return;
    case 6: scanRuns(val, len, tbl, masks, 6); return;
    case 1:
        for (int j = 0; j < len; j++)
            val[j] = (tbl[2 * j] & masks[0]) | (tbl[2 * j + 1] & masks[1]);
        return;
    default:
        /* no caller uses other widths: nothing is read and zeros are returned */
        for (int j = 0; j < len; j++)
            val[j] = 0;
        return;
    }
}
