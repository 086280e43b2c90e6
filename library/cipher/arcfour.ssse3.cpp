/* The RC4 record of the SSSE3 build: the working permutation in 32-bit cells, so the generator
 * reads and writes whole words; Reset widens the saved bytes with byte shuffles. */
#include <string.h>
#include <tmmintrin.h>
#include "cipher/arcfour.h"

/* 1292 bytes; the packed image is this record byte for byte. */
struct _cpArcFourCtx {
    uint32_t id;
    uint32_t i;          /* index of the last keystream step */
    uint32_t j;
    uint32_t cells[256]; /* working permutation, one value per cell */
    uint8_t saved[256];  /* the permutation as the key schedule left it */
};
static_assert(sizeof(cpArcFourCtx) == 1292, "the 1292-byte packed image");

int cpArcFourRecordSize(void) { return (int)sizeof(cpArcFourCtx); }

uint8_t* cpArcFourSaved(cpArcFourCtx* ctx) { return ctx->saved; }

void cpArcFourRestart(cpArcFourCtx* ctx)
{
    const __m128i zero = _mm_setzero_si128();
    /* pshufb indices: byte k of the quarter into byte 0 of dword k, zeros elsewhere. */
    const __m128i widen = _mm_set_epi8(-1, -1, -1, 3, -1, -1, -1, 2, -1, -1, -1, 1, -1, -1, -1, 0);
    for (int k = 0; k < 256; k += 16) {
        __m128i bytes = _mm_loadu_si128((const __m128i*)(ctx->saved + k));
        for (int q = 0; q < 4; q++) {
            _mm_storeu_si128((__m128i*)(ctx->cells + k + 4 * q), _mm_shuffle_epi8(bytes, widen));
            bytes = _mm_alignr_epi8(zero, bytes, 4);
        }
    }
    ctx->i = 0;
    ctx->j = 0;
}

void ARCFourProcessData(const uint8_t* pSrc, uint8_t* pDst, int len, cpArcFourCtx* ctx)
{
    uint32_t* cells = ctx->cells;
    uint32_t x = (ctx->i + 1) & 0xFF;
    uint32_t y = ctx->j & 0xFF;
    for (int k = 0; k < len; k++) {
        const uint32_t a = cells[x];
        y = (y + a) & 0xFF;
        const uint32_t b = cells[y];
        cells[x] = b;
        cells[y] = a;
        pDst[k] = (uint8_t)(pSrc[k] ^ cells[(a + b) & 0xFF]);
        x = (x + 1) & 0xFF;
    }
    ctx->i = (x - 1) & 0xFF;
    ctx->j = y;
}
