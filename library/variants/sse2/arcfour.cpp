/* The RC4 record of the SSE2 build: the working permutation in byte cells, so Reset is a plain
 * copy of the saved bytes and the generator's indices wrap by 8-bit arithmetic. */
#include <string.h>
#include "cipher/arcfour.h"

/* 524 bytes; the packed image is this record byte for byte. */
struct _cpArcFourCtx {
    uint32_t id;
    uint32_t i;          /* index of the last keystream step, 0..255 */
    uint32_t j;          /* 0..255 */
    uint8_t cells[256];  /* working permutation */
    uint8_t saved[256];  /* the permutation as the key schedule left it */
};
static_assert(sizeof(cpArcFourCtx) == 524, "the 524-byte packed image");

int cpArcFourRecordSize(void) { return (int)sizeof(cpArcFourCtx); }

uint8_t* cpArcFourSaved(cpArcFourCtx* ctx) { return ctx->saved; }

void cpArcFourRestart(cpArcFourCtx* ctx)
{
    memcpy(ctx->cells, ctx->saved, sizeof ctx->cells);
    ctx->i = 0;
    ctx->j = 0;
}

void ARCFourProcessData(const uint8_t* pSrc, uint8_t* pDst, int len, cpArcFourCtx* ctx)
{
    uint8_t* s = ctx->cells;
    uint8_t x = (uint8_t)ctx->i, y = (uint8_t)ctx->j;
    for (int k = 0; k < len; k++) {
        x = (uint8_t)(x + 1);
        const uint8_t a = s[x];
        y = (uint8_t)(y + a);
        const uint8_t b = s[y];
        s[y] = a;
        s[x] = b;
        pDst[k] = (uint8_t)(pSrc[k] ^ s[(uint8_t)(a + b)]);
    }
    /* Byte stores: the upper bytes of both fields stay 0 as Reset left them. */
    memcpy(&ctx->i, &x, 1);
    memcpy(&ctx->j, &y, 1);
}
