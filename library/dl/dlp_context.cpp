/* DL context: size and layout, packed images, domain parameters in and out, result texts. */
#include <string.h>
#include "dl/dlp_internal.h"
#include "modular/mod_exp.h"
#include "frame/constant_time_words.h"
#include "frame/bytes.h"

static_assert(sizeof(void*) != 4 || sizeof(_cpDLP) == 64, "DL context header: sixteen 32-bit fields");

static size_t round4(size_t n) { return (n + 3) & ~(size_t)3; }

/* P of up to 16383 bits: the scratch list holds numbers of bitSizeP + 1 bits, and a big number
 * holds at most 512 words. */
static bool sizesValid(int bitSizeP, int bitSizeR)
{
    return bitSizeP >= 512 && bitSizeR >= 160 && bitSizeP > bitSizeR && bitSizeP <= 32 * BN_MAXLEN - 1;
}

static int engineBytes(int bits)
{
    int n = 0;
    gsModEngineGetSize(bits, DLP_POOL, &n);
    return n;
}
static int bnBytes(int words)
{
    int n = 0;
    qelsBigNumGetSize(words, &n);
    return n;
}
static int primeBytes(int bits)
{
    int n = 0;
    qelsPrimeGetSize(bits, &n);
    return n;
}
/* Bytes of one window table: the table and the slack of its rounding up to 64. */
static int tableBytes(int bitSizeP, int bitSizeR)
{
    return 4 * cpWordsOf(bitSizeP) * (1 << cpMontExp_WinSize(bitSizeR)) + 63;
}

namespace {

/* Byte offsets from the record's start, a stored format (the image carries them): each part
 * starts at the end of the one before rounded up to 4, sized as its own GetSize reports it
 * (alignment slack included). The reserved area's 16 * nsP + 63 bytes run from the prime
 * context's end (`scratch`), whose address the area takes rounded up to 64. The 7 bytes the
 * roundings add beyond the sizes come out of table 1's 63 bytes of slack, which it does not
 * use: only DSA verification reads it, by the plain exponentiation, which does not round its
 * address up to 64. `bytes`, the size a caller gives: the header, 3 bytes for the start's
 * alignment and every part at its full size. */
typedef struct {
    size_t engP0, engP1, engR, genc, keyX, keyY, prime, scratch, list, win0, win1, bytes;
} DlpLayout;

}  // namespace

static DlpLayout layoutOf(int bitSizeP, int bitSizeR)
{
    const int nsP = cpWordsOf(bitSizeP), nsR = cpWordsOf(bitSizeR);
    const size_t engP = (size_t)engineBytes(bitSizeP), engR = (size_t)engineBytes(bitSizeR);
    const size_t bnP = (size_t)bnBytes(nsP), bnR = (size_t)bnBytes(nsR), prime = (size_t)primeBytes(bitSizeP);
    const size_t list = (size_t)cpBigNumListGetSize(bitSizeP + 1, DLP_LIST);
    const size_t reserved = 16 * (size_t)nsP + 63, table = (size_t)tableBytes(bitSizeP, bitSizeR);
    DlpLayout at;
    at.engP0 = sizeof(_cpDLP);
    at.engP1 = round4(at.engP0 + engP);
    at.engR = round4(at.engP1 + engP);
    at.genc = round4(at.engR + engR);
    at.keyX = round4(at.genc + bnP);
    at.keyY = round4(at.keyX + bnR);
    at.prime = round4(at.keyY + bnP);
    at.scratch = at.prime + prime;
    at.list = round4(at.scratch + reserved);
    at.win0 = round4(at.list + list);
    at.win1 = round4(at.win0 + table);
    at.bytes = sizeof(_cpDLP) + 3 + 2 * engP + engR + 2 * bnP + bnR + prime + reserved + 2 * table + list;
    return at;
}

QelStatusCode qelsDLPGetSize(int bitSizeP, int bitSizeR, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    if (!sizesValid(bitSizeP, bitSizeR))
        return qelStsSizeErr;
    *pSize = (int)layoutOf(bitSizeP, bitSizeR).bytes;
    return qelStsNoErr;
}

/* An engine laid out without a modulus. */
static void layEngine(gsModEngine* e, int bits)
{
    gsModEngineLayout(e, bits, cpWordsOf(bits), DLP_POOL, 0, gsModArithDLP());
}

/* Points the header's fields at the parts of the record at ctx. */
static void placeParts(_cpDLP* ctx, const DlpLayout& at)
{
    uint8_t* base = (uint8_t*)ctx;
    ctx->pEngP0 = (gsModEngine*)(base + at.engP0);
    ctx->pEngP1 = (gsModEngine*)(base + at.engP1);
    ctx->pEngR = (gsModEngine*)(base + at.engR);
    ctx->pGenc = (_cpBigNum*)(base + at.genc);
    ctx->pKeyX = (_cpBigNum*)(base + at.keyX);
    ctx->pKeyY = (_cpBigNum*)(base + at.keyY);
    ctx->pPrimeGen = (_cpPrime*)(base + at.prime);
    ctx->pScratch = cpAlignPtr<uint32_t>(base + at.scratch, 64);
    ctx->pBnList = (BigNumList*)(base + at.list);
    ctx->pWinTable0 = ctx->useWindow ? (uint32_t*)(base + at.win0) : NULL;
    ctx->pWinTable1 = ctx->useWindow ? (uint32_t*)(base + at.win1) : NULL;
}

QelStatusCode qelsDLPInit(int bitSizeP, int bitSizeR, _cpDLP* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!sizesValid(bitSizeP, bitSizeR))
        return qelStsSizeErr;
    _cpDLP* ctx = DLP_STATE(pCtx);
    const DlpLayout at = layoutOf(bitSizeP, bitSizeR);
    /* Cleared up to the tables: no stale bytes reach an image. */
    memset(ctx, 0, at.win0);
    ctx->bitSizeP = bitSizeP;
    ctx->bitSizeR = bitSizeR;
    ctx->useWindow = cpMontExp_WinSize(bitSizeR) > 1;
    placeParts(ctx, at);
    layEngine(ctx->pEngP0, bitSizeP);
    layEngine(ctx->pEngP1, bitSizeP);
    layEngine(ctx->pEngR, bitSizeR);
    qelsBigNumInit(DLP_NSP(ctx), ctx->pGenc);
    qelsBigNumInit(DLP_NSR(ctx), ctx->pKeyX);
    qelsBigNumInit(DLP_NSP(ctx), ctx->pKeyY);
    qelsPrimeInit(bitSizeP, ctx->pPrimeGen);
    cpBigNumListInit(bitSizeP + 1, DLP_LIST, ctx->pBnList);
    ctx->flags = 0;
    ctx->id = DLP_ID;
    return qelStsNoErr;
}

/* ---- packed images ---- */

void cpPackDLPCtx(const _cpDLP* ctx, uint8_t* pBuffer)
{
    uint8_t* dst = cpAlignPtr<uint8_t>(pBuffer, 4);
    /* The parts' addresses are taken before anything is written: dst may be ctx itself, and
     * each part's image then covers that part's own bytes only. */
    const _cpDLP parts = *ctx;
    const DlpLayout at = layoutOf(parts.bitSizeP, parts.bitSizeR);
    _cpDLP img = parts;
    img.id = DLP_IMAGE_ID;
    img.pEngP0 = (gsModEngine*)(uintptr_t)at.engP0;
    img.pEngP1 = (gsModEngine*)(uintptr_t)at.engP1;
    img.pEngR = (gsModEngine*)(uintptr_t)at.engR;
    img.pGenc = (_cpBigNum*)(uintptr_t)at.genc;
    img.pKeyX = (_cpBigNum*)(uintptr_t)at.keyX;
    img.pKeyY = (_cpBigNum*)(uintptr_t)at.keyY;
    img.pPrimeGen = (_cpPrime*)(uintptr_t)at.prime;
    img.pScratch = (uint32_t*)(uintptr_t)((uint8_t*)parts.pScratch - (const uint8_t*)ctx);
    img.pBnList = (BigNumList*)(uintptr_t)at.list;
    img.pWinTable0 = (uint32_t*)(uintptr_t)(parts.useWindow ? at.win0 : 0);
    img.pWinTable1 = (uint32_t*)(uintptr_t)(parts.useWindow ? at.win1 : 0);
    memcpy(dst, &img, sizeof img);
    gsPackModEngineCtx(parts.pEngP0, dst + at.engP0);
    gsPackModEngineCtx(parts.pEngP1, dst + at.engP1);
    gsPackModEngineCtx(parts.pEngR, dst + at.engR);
    cpPackBigNumCtx(parts.pGenc, dst + at.genc);
    cpPackBigNumCtx(parts.pKeyX, dst + at.keyX);
    cpPackBigNumCtx(parts.pKeyY, dst + at.keyY);
    cpPackPrimeCtx(parts.pPrimeGen, dst + at.prime);
}

/* Whether two caller buffers of `bytes` bytes share memory other than as one record: the same
 * pointer, up to the rounding to 4 that both get. */
static bool overlapApart(const void* a, const void* b, size_t bytes)
{
    if (cpAlignPtr<uint8_t>(a, 4) == cpAlignPtr<uint8_t>(b, 4))
        return false;
    const uintptr_t x = (uintptr_t)a, y = (uintptr_t)b;
    return (x < y ? y - x : x - y) < bytes;
}

QelStatusCode qelsDLPPack(const _cpDLP* pCtx, uint8_t* pBuffer)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    const _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    /* Each part is packed over its own bytes or apart from them: any other overlap would
     * overwrite parts not yet read. */
    if (overlapApart(pCtx, pBuffer, layoutOf(ctx->bitSizeP, ctx->bitSizeR).bytes))
        return qelStsBadArgErr;
    cpPackDLPCtx(ctx, pBuffer);
    return qelStsNoErr;
}

/* An image's header as Pack writes it: the image id, sizes Init accepts, the window flag they
 * give. */
static bool headerValid(const _cpDLP& img)
{
    return img.id == DLP_IMAGE_ID && sizesValid(img.bitSizeP, img.bitSizeR) &&
           img.useWindow == (cpMontExp_WinSize(img.bitSizeR) > 1);
}

namespace {

/* An engine's image once checked: whether it carries a modulus, and then its words. */
typedef struct {
    bool set;
    int modLen;
    const uint32_t* modulus;
} EngineImage;

}  // namespace

/* The engine image at src: laid out for `bits` bits with the DL methods, bare or set with a
 * modulus of at most maxBits bits and its own constants (gsCheckModEngineImage). */
static bool checkEngine(const uint8_t* src, int bits, int maxBits, EngineImage* v)
{
    if (gsCheckModEngineImage(src, bits, maxBits, DLP_POOL, gsModArithDLP()) != qelStsNoErr)
        return false;
    gsModEngine hdr;
    memcpy(&hdr, src, sizeof hdr);
    v->set = hdr.montFactor != 0;
    v->modLen = hdr.modLen;
    v->modulus = (const uint32_t*)(src + sizeof hdr);
    return true;
}

/* A big number's image as this context's code leaves its numbers: the shape cpCheckBigNumImage
 * accepts, zero positive, zero words above the size and the scratch words zero (Pack writes
 * them so; they follow the room + 1 words of the number). */
static bool checkNumber(const uint8_t* src, int room, cpBigNumImage* v)
{
    if (cpCheckBigNumImage(src, room, v) != qelStsNoErr)
        return false;
    const uint32_t* w = (const uint32_t*)v->number;
    const bool zero = v->size == 1 && w[0] == 0;
    return (!zero || v->sign == qelBigNumPositive) && gsIsZeroWords(w + v->size, room - v->size) &&
           gsIsZeroWords(w + room + 1, room);
}

static bool isZero(const cpBigNumImage& v) { return v.size == 1 && cpLoad32(v.number) == 0; }

/* Whether a is positive and below m (mLen words, its top word not zero). */
static bool positiveBelow(const cpBigNumImage& a, const uint32_t* m, int mLen)
{
    return a.sign == qelBigNumPositive && cpCmp_BNU((const uint32_t*)a.number, a.size, m, mLen) < 0;
}

/* Whether an image's parts agree with its header and with each other, as every context this
 * library makes has them (pScratch aside, an image is its layout's for its sizes). */
static bool imageConsistent(const uint8_t* src, const _cpDLP& img, const DlpLayout& at)
{
    const int nsP = cpWordsOf(img.bitSizeP), nsR = cpWordsOf(img.bitSizeR);
    /* The reserved area's address was the record's offset rounded up to 64 for a start
     * address aligned to 4. */
    const uintptr_t scratch = (uintptr_t)img.pScratch;
    if (scratch < at.scratch || scratch > at.scratch + 63 || scratch % 4 != 0)
        return false;
    /* The prime context serves the tests of generation and validation, which set its engine
     * and temporaries but never its number. */
    _cpPrime primeHdr;
    memcpy(&primeHdr, src + at.prime, sizeof primeHdr);
    if (primeHdr.maxBits != img.bitSizeP || cpCheckPrimeImage(src + at.prime) != qelStsNoErr ||
        !gsIsZeroWords((const uint32_t*)(src + at.prime + (uintptr_t)primeHdr.pPrime), nsP))
        return false;

    /* P is limited in words (R in bits); both P engines hold the same P. */
    EngineImage p, p1, r;
    if (!checkEngine(src + at.engP0, img.bitSizeP, 32 * nsP, &p) ||
        !checkEngine(src + at.engP1, img.bitSizeP, 32 * nsP, &p1) ||
        !checkEngine(src + at.engR, img.bitSizeR, img.bitSizeR, &r) ||
        memcmp(src + at.engP0, src + at.engP1, sizeof(gsModEngine) + 12 * (size_t)p.modLen) != 0)
        return false;
    /* A flag claims a parameter whose engine has it; G is encoded with P. */
    const uint32_t f = img.flags;
    if ((f & ~(uint32_t)DLP_COMPLETE) || ((f & qelDLPPrimeP) && !p.set) || ((f & qelDLPPrimeR) && !r.set) ||
        ((f & qelDLPBaseG) && !(f & qelDLPPrimeP)))
        return false;

    cpBigNumImage g, x, y;
    if (!checkNumber(src + at.genc, nsP, &g) || !checkNumber(src + at.keyX, nsR, &x) ||
        !checkNumber(src + at.keyY, nsP, &y))
        return false;
    /* G and Y are Montgomery forms of P0, below P; G goes with its flag. The key pair is
     * stored only in a complete context (setting or generating parameters clears it). */
    if ((f & qelDLPBaseG) ? !positiveBelow(g, p.modulus, p.modLen) : !isZero(g))
        return false;
    if (f == DLP_COMPLETE)
        return positiveBelow(y, p.modulus, p.modLen);
    return isZero(x) && isZero(y);
}

/* Whether the image at src (4-aligned) is one cpUnpackDLPCtx accepts; its header and layout. */
static bool checkImage(const uint8_t* src, _cpDLP* img, DlpLayout* at)
{
    memcpy(img, src, sizeof *img);
    /* The image comes from caller bytes: its sizes must be ones Init accepts, every offset the
     * one those sizes give and every part agree with the rest. */
    if (!headerValid(*img))
        return false;
    *at = layoutOf(img->bitSizeP, img->bitSizeR);
    return (uintptr_t)img->pEngP0 == at->engP0 && (uintptr_t)img->pEngP1 == at->engP1 &&
           (uintptr_t)img->pEngR == at->engR && (uintptr_t)img->pGenc == at->genc &&
           (uintptr_t)img->pKeyX == at->keyX && (uintptr_t)img->pKeyY == at->keyY &&
           (uintptr_t)img->pPrimeGen == at->prime && (uintptr_t)img->pBnList == at->list &&
           (uintptr_t)img->pWinTable0 == (img->useWindow ? at->win0 : 0) &&
           (uintptr_t)img->pWinTable1 == (img->useWindow ? at->win1 : 0) && imageConsistent(src, *img, *at);
}

/* Rebuilds a context at ctx from an image checkImage accepted. Each part is rebuilt from its own
 * bytes of the image, which may lie in place. */
static void rebuild(const uint8_t* src, _cpDLP img, const DlpLayout& at, _cpDLP* ctx)
{
    uint8_t* base = (uint8_t*)ctx;
    const int nsP = cpWordsOf(img.bitSizeP), nsR = cpWordsOf(img.bitSizeR);
    const gsModMethod* dl = gsModArithDLP();
    gsUnpackModEngineCtx(src + at.engP0, (gsModEngine*)(base + at.engP0), img.bitSizeP, 32 * nsP, DLP_POOL, dl);
    gsUnpackModEngineCtx(src + at.engP1, (gsModEngine*)(base + at.engP1), img.bitSizeP, 32 * nsP, DLP_POOL, dl);
    gsUnpackModEngineCtx(src + at.engR, (gsModEngine*)(base + at.engR), img.bitSizeR, img.bitSizeR, DLP_POOL, dl);
    cpUnpackBigNumCtx(src + at.genc, (_cpBigNum*)(base + at.genc), nsP);
    cpUnpackBigNumCtx(src + at.keyX, (_cpBigNum*)(base + at.keyX), nsR);
    cpUnpackBigNumCtx(src + at.keyY, (_cpBigNum*)(base + at.keyY), nsP);
    cpUnpackPrimeCtx(src + at.prime, (_cpPrime*)(base + at.prime));
    img.id = 0;
    memcpy(ctx, &img, sizeof img);
    placeParts(ctx, at);
    cpBigNumListInit(img.bitSizeP + 1, DLP_LIST, ctx->pBnList);
    ctx->id = DLP_ID;
}

QelStatusCode cpUnpackDLPCtx(const uint8_t* pBuffer, _cpDLP* ctx)
{
    const uint8_t* src = cpAlignPtr<uint8_t>(pBuffer, 4);
    _cpDLP img;
    DlpLayout at;
    if (!checkImage(src, &img, &at))
        return qelStsContextMatchErr;
    rebuild(src, img, at, ctx);
    return qelStsNoErr;
}

QelStatusCode qelsDLPUnpack(const uint8_t* pBuffer, _cpDLP* pCtx)
{
    if (!pBuffer || !pCtx)
        return qelStsNullPtrErr;
    const uint8_t* src = cpAlignPtr<uint8_t>(pBuffer, 4);
    _cpDLP img;
    DlpLayout at;
    if (!checkImage(src, &img, &at))
        return qelStsContextMatchErr;
    /* Each part is rebuilt over its own bytes or apart from them: any other overlap would
     * overwrite parts not yet read. */
    if (overlapApart(pBuffer, pCtx, at.bytes))
        return qelStsBadArgErr;
    rebuild(src, img, at, DLP_STATE(pCtx));
    return qelStsNoErr;
}

/* ---- shared helpers ---- */

BigNumList* dlpList(const _cpDLP* ctx) { return ctx->pBnList; }

void dlpEncodeP(uint32_t* r, const uint32_t* a, int aLen, const _cpDLP* ctx)
{
    gsModEngine* e = ctx->pEngP0;
    const int n = e->modLen;
    memmove(r, a, 4 * (size_t)aLen);
    memset(r + aLen, 0, 4 * (size_t)(n - aLen));
    e->method->encode(r, r, e);
}

void dlpDecodeP(_cpBigNum* bn, const uint32_t* m, const _cpDLP* ctx)
{
    gsModEngine* e = ctx->pEngP0;
    const int n = e->modLen;
    e->method->decode(bn->number, m, e);
    bn->size = cpCtTrimLen(bn->number, n);
    bn->sign = qelBigNumPositive;
}

void dlpPowSecret(uint32_t* y, const _cpBigNum* base, const _cpBigNum* x, BigNumList** list, const _cpDLP* ctx)
{
    _cpBigNum* E = cpBigNumListGet(list);
    _cpBigNum* Y = cpBigNumListGet(list);
    const int nsR = DLP_NSR(ctx);
    const int len = x->size < nsR ? x->size : nsR; /* the words above bitSizeR bits are zero */
    memcpy(E->number, x->number, 4 * (size_t)len);
    memset(E->number + len, 0, 4 * (size_t)(nsR - len));
    cpMontExpWinBits_BN_sscm(Y, base, E->number, ctx->bitSizeR, ctx->pEngP0, (uint8_t*)ctx->pWinTable0);
    memcpy(y, Y->number, 4 * (size_t)ctx->pEngP0->modLen);
    cpCtWipe(E->number, 4 * (size_t)nsR);
}

void dlpWipeScratch(const _cpDLP* ctx)
{
    BigNumList* list = dlpList(ctx);
    for (_cpBigNum* t = cpBigNumListGet(&list); t; t = cpBigNumListGet(&list)) {
        cpCtWipe(t->number, 4 * (size_t)(t->room + 1));
        cpCtWipe(t->buffer, 4 * (size_t)(t->room + 1));
    }
    const gsModEngine* engines[3] = {ctx->pEngP0, ctx->pEngP1, ctx->pEngR};
    for (const gsModEngine* e : engines)
        cpCtWipe(e->pPool, 4 * (size_t)e->poolLen * (size_t)e->peLen);
}

/* bn = 0: positive, size 1, every word of its room and the extra one zero. */
static void clearNumber(_cpBigNum* bn)
{
    cpCtWipe(bn->number, 4 * (size_t)(bn->room + 1));
    bn->size = 1;
    bn->sign = qelBigNumPositive;
}

void dlpClearKeyPair(_cpDLP* ctx)
{
    clearNumber(ctx->pKeyX);
    clearNumber(ctx->pKeyY);
}

void dlpClearG(_cpDLP* ctx) { clearNumber(ctx->pGenc); }

void dlpSetG(_cpDLP* ctx, const uint32_t* gm)
{
    _cpBigNum* G = ctx->pGenc;
    const int n = ctx->pEngP0->modLen;
    memmove(G->number, gm, 4 * (size_t)n);
    memset(G->number + n, 0, 4 * (size_t)(G->room + 1 - n));
    G->size = cpTrimLen_BNU(G->number, n);
    G->sign = qelBigNumPositive;
}

QelStatusCode dlpSetEnginesP(_cpDLP* ctx, const uint32_t* p, int bits)
{
    const QelStatusCode sts = gsModEngineInit(ctx->pEngP0, p, bits, DLP_POOL, gsModArithDLP());
    if (sts != qelStsNoErr)
        return sts;
    return gsModEngineInit(ctx->pEngP1, p, bits, DLP_POOL, gsModArithDLP());
}

QelStatusCode dlpSetEngineR(_cpDLP* ctx, const uint32_t* r, int bits)
{
    return gsModEngineInit(ctx->pEngR, r, bits, DLP_POOL, gsModArithDLP());
}

/* Stores G (gLen words, at most P's modLen) in Montgomery form. */
static void storeG(_cpDLP* ctx, const uint32_t* g, int gLen)
{
    dlpEncodeP(ctx->pGenc->number, g, gLen, ctx);
    dlpSetG(ctx, ctx->pGenc->number);
}

/* ---- domain parameters ---- */

static QelStatusCode checkSetP(const _cpDLP* ctx, const _cpBigNum* P)
{
    return BN_LEN(P) > DLP_NSP(ctx) ? qelStsRangeErr : qelStsNoErr;
}
/* R is read by windowed exponentiations whose tables are sized for bitSizeR bits. */
static QelStatusCode checkSetR(const _cpDLP* ctx, const _cpBigNum* R)
{
    return BN_BITS(R) > ctx->bitSizeR ? qelStsRangeErr : qelStsNoErr;
}

QelStatusCode qelsDLPSet(const _cpBigNum* pP, const _cpBigNum* pR, const _cpBigNum* pG, _cpDLP* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    if (!pP || !pR || !pG)
        return qelStsNullPtrErr;
    const _cpBigNum* P = BN_STATE(pP);
    const _cpBigNum* R = BN_STATE(pR);
    const _cpBigNum* G = BN_STATE(pG);
    if (!BN_VALID(P) || !BN_VALID(R) || !BN_VALID(G))
        return qelStsContextMatchErr;
    if (checkSetP(ctx, P) != qelStsNoErr || checkSetR(ctx, R) != qelStsNoErr || BN_LEN(G) > DLP_NSP(ctx))
        return qelStsRangeErr;

    ctx->flags = 0;
    dlpClearKeyPair(ctx);
    dlpClearG(ctx);
    QelStatusCode sts = dlpSetEnginesP(ctx, P->number, BN_BITS(P));
    if (sts != qelStsNoErr)
        return sts;
    sts = dlpSetEngineR(ctx, R->number, BN_BITS(R));
    if (sts != qelStsNoErr)
        return sts;
    /* G is encoded over P's words */
    if (BN_LEN(G) > ctx->pEngP0->modLen)
        return qelStsRangeErr;
    storeG(ctx, G->number, BN_LEN(G));
    ctx->flags = DLP_COMPLETE;
    return qelStsNoErr;
}

/* Copies a modulus out (normalised, positive). */
static QelStatusCode getModulus(_cpBigNum* bn, const gsModEngine* e)
{
    return qelsSet_BN(qelBigNumPositive, e->modLen, e->pModulus, bn);
}

/* G decoded into bn, whose room must hold P's words. */
static QelStatusCode getG(_cpBigNum* bn, const _cpDLP* ctx)
{
    const gsModEngine* e = ctx->pEngP0;
    if (bn->room < e->modLen)
        return qelStsRangeErr;
    /* the stored form zero-extended in bn's own buffer, decoded into its number */
    const _cpBigNum* G = ctx->pGenc;
    memcpy(bn->buffer, G->number, 4 * (size_t)G->size);
    memset(bn->buffer + G->size, 0, 4 * (size_t)(e->modLen - G->size));
    dlpDecodeP(bn, bn->buffer, ctx);
    return qelStsNoErr;
}

QelStatusCode qelsDLPGet(_cpBigNum* pP, _cpBigNum* pR, _cpBigNum* pG, const _cpDLP* pCtx)
{
    const QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    const _cpDLP* ctx = DLP_STATE(pCtx);
    if (!pP || !pR || !pG)
        return qelStsNullPtrErr;
    _cpBigNum* P = BN_STATE(pP);
    _cpBigNum* R = BN_STATE(pR);
    _cpBigNum* G = BN_STATE(pG);
    if (!BN_VALID(P) || !BN_VALID(R) || !BN_VALID(G))
        return qelStsContextMatchErr;
    if (P->room < DLP_NSP(ctx) || R->room < DLP_NSR(ctx) || G->room < DLP_NSP(ctx))
        return qelStsRangeErr;
    getModulus(P, ctx->pEngP0);
    getModulus(R, ctx->pEngR);
    return getG(G, ctx);
}

QelStatusCode qelsDLPSetDP(const _cpBigNum* pDP, QelDLPParamTag tag, _cpDLP* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    QelStatusCode sts = dlpCheckBN(pDP);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* D = BN_STATE(pDP);
    if (BN_NEGATIVE(D))
        return qelStsBadArgErr;
    /* A value that would not fit the parts laid out by Init is not stored. */
    if ((tag == qelDLPPrimeP && checkSetP(ctx, D) != qelStsNoErr) ||
        (tag == qelDLPPrimeR && checkSetR(ctx, D) != qelStsNoErr) ||
        (tag == qelDLPBaseG && (ctx->flags & qelDLPPrimeP) && BN_LEN(D) > ctx->pEngP0->modLen))
        return qelStsRangeErr;

    dlpClearKeyPair(ctx);
    switch (tag) {
    case qelDLPPrimeP:
        /* G was encoded for the old P: it goes with it and must be set again. */
        ctx->flags &= ~(uint32_t)(qelDLPPrimeP | qelDLPBaseG);
        dlpClearG(ctx);
        sts = dlpSetEnginesP(ctx, D->number, BN_BITS(D));
        if (sts == qelStsNoErr)
            ctx->flags |= qelDLPPrimeP;
        return sts;
    case qelDLPPrimeR:
        ctx->flags &= ~(uint32_t)qelDLPPrimeR;
        sts = dlpSetEngineR(ctx, D->number, BN_BITS(D));
        if (sts == qelStsNoErr)
            ctx->flags |= qelDLPPrimeR;
        return sts;
    case qelDLPBaseG:
        ctx->flags &= ~(uint32_t)qelDLPBaseG;
        dlpClearG(ctx);
        if (!(ctx->flags & qelDLPPrimeP))
            return qelStsIncompleteContextErr;
        storeG(ctx, D->number, BN_LEN(D));
        ctx->flags |= qelDLPBaseG;
        return qelStsNoErr;
    default:
        return qelStsBadArgErr;
    }
}

QelStatusCode qelsDLPGetDP(_cpBigNum* pDP, QelDLPParamTag tag, const _cpDLP* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    const QelStatusCode sts = dlpCheckBN(pDP);
    if (sts != qelStsNoErr)
        return sts;
    _cpBigNum* D = BN_STATE(pDP);
    if (tag != qelDLPPrimeP && tag != qelDLPPrimeR && tag != qelDLPBaseG)
        return qelStsBadArgErr;
    if (!(ctx->flags & (uint32_t)tag))
        return qelStsIncompleteContextErr;
    switch (tag) {
    case qelDLPPrimeP: return getModulus(D, ctx->pEngP0);
    case qelDLPPrimeR: return getModulus(D, ctx->pEngR);
    default: return getG(D, ctx);
    }
}

const char* qelsDLGetResultString(QelDLPResult code)
{
    static const char* const texts[] = {
        "Validation pass successfully", "Base is even", "Order is even", "Invalid Base (P) range",
        "Invalid Order (R) range", "Composite Base (P)", "Composite Order(R)", "R doesn't divide (P-1)",
        "1 != G^R (mod P)", "Invalid Private Key", "Invalid Public Key", "Invalid Key Pair", "Invalid Signature",
    };
    const uint32_t i = (uint32_t)code;
    return i < sizeof texts / sizeof texts[0] ? texts[i] : "Unknown DL result";
}
