/* The big-number state and what the library's other families need of it. */
#ifndef QEL_BIGNUM_BN_STATE_H
#define QEL_BIGNUM_BN_STATE_H

#include "frame/internal.h"
#include "bignum/bnu.h"

#define BN_ID 0x4249474Eu /* bytes in memory: 'N' 'G' 'I' 'B' */
#define BN_MAXLEN 512     /* capacity limit in words */

/* Six header fields, then (for states built by qelsBigNumInit) the number and buffer arrays of
 * room+1 words each. Packed to 4 so that the header keeps the alignment of the caller's pointer
 * rounded to 4 also where pointers are 8 bytes wide. */
#pragma pack(push, 4)
struct _cpBigNum {
    uint32_t id;
    QelsBigNumSGN sign;
    int32_t size;     /* words in use, 1 <= size <= room; written with a non-zero top word unless
                       * the value is 0 (BN_LEN reads a caller's size that counts more) */
    int32_t room;     /* capacity in words */
    uint32_t* number; /* the magnitude, room+1 words */
    uint32_t* buffer; /* scratch of the operations, room+1 words */
};
#pragma pack(pop)

/* The state behind a caller's pointer. */
QEL_INLINE _cpBigNum* BN_STATE(_cpBigNum* p) { return cpAlignPtr<_cpBigNum>(p, 4); }
QEL_INLINE const _cpBigNum* BN_STATE(const _cpBigNum* p) { return cpAlignPtr<_cpBigNum>(p, 4); }
/* The one test every export makes of a big-number argument, input or output, before it reads
 * anything else of it: the id, and a size that the record's own room holds. A record that fails
 * (its size overwritten, say) is not a big number and is refused with qelStsContextMatchErr. */
QEL_INLINE bool BN_VALID(const _cpBigNum* s) { return s->id == BN_ID && s->size >= 1 && s->size <= s->room; }

/* A sign field that is not negative counts as positive. */
QEL_INLINE bool BN_NEGATIVE(const _cpBigNum* s) { return s->sign == qelBigNumNegative; }

/* Words of a number of `bits` bits, for every int (bits + 31 would overflow near INT_MAX). */
QEL_INLINE int cpWordsOf(int bits) { return (int)(((int64_t)bits + 31) / 32); }
/* The bits of the top word of a `bits`-bit number (bits >= 1): the mask that clears the others. */
QEL_INLINE uint32_t cpTopWordMask(int bits) { return 0xFFFFFFFFu >> ((32 - bits % 32) % 32); }

/* Trims zero top words down to 1. */
QEL_INLINE int cpTrimLen_BNU(const uint32_t* a, int n)
{
    while (n > 1 && a[n - 1] == 0)
        n--;
    return n;
}
/* Words up to the last non-zero one; 0 for zero. */
QEL_INLINE int cpSignificantLen_BNU(const uint32_t* a, int n)
{
    while (n > 0 && a[n - 1] == 0)
        n--;
    return n;
}

/* Bit length of the n-word a (top zero words skipped); 0 for zero. Variable time. */
QEL_INLINE int cpBitSize_BNU(const uint32_t* a, int n)
{
    n = cpTrimLen_BNU(a, n);
    return 32 * n - cpNLZ_BNU(a[n - 1]);
}

/* The words of a state's value: its size less the zero words at the top (at least 1). Every
 * write of the library leaves a size so, but a caller's record may count zero words above its
 * value (its size still within 1 .. room), and it is the same number. Variable time in the
 * value: for a public number, or one whose length the code already treats as public. A secret
 * worked on over a fixed length is read over its size as given (a count the caller chose, so
 * public), never trimmed: zero-extended, and refused where the size counts past that length. */
QEL_INLINE int BN_LEN(const _cpBigNum* s) { return cpTrimLen_BNU(s->number, s->size); }
/* A public number's state as the library's writes leave it, for code that reads its size: the
 * same record, its size BN_LEN. The arrays stay the caller's. */
QEL_INLINE _cpBigNum BN_TRIMMED(const _cpBigNum* s)
{
    _cpBigNum v = *s;
    v.size = BN_LEN(s);
    return v;
}
QEL_INLINE bool BN_IS_ZERO(const _cpBigNum* s) { return BN_LEN(s) == 1 && s->number[0] == 0; }
/* Bit length of the magnitude; 0 for zero. */
QEL_INLINE int BN_BITS(const _cpBigNum* s) { return cpBitSize_BNU(s->number, s->size); }

/* The order of two magnitudes of the same n words, compared from the top: 1 if a > b, -1 if
 * a < b, 0 if equal. */
QEL_INLINE int cpOrderSameLen_BNU(const uint32_t* a, const uint32_t* b, int n)
{
    for (int i = n - 1; i >= 0; i--)
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    return 0;
}

/* Compares magnitudes of normalised lengths: the longer is larger. */
QEL_INLINE int cpCmp_BNU(const uint32_t* a, int nA, const uint32_t* b, int nB)
{
    if (nA != nB)
        return nA > nB ? 1 : -1;
    return cpOrderSameLen_BNU(a, b, nA);
}

extern "C" {

/* Packed image: id, sign, size, room, then the byte offsets of number and buffer from the
 * state's start (32-bit each), then room words of each array at those offsets. Position
 * independent. The buffer words are written as zeros: scratch may hold copies of secrets. The
 * image may be the state itself. */
void cpPackBigNumCtx(const _cpBigNum* pBN, uint8_t* pImage);
/* Rebuilds a working state at pBN (used as given, not rounded), memory for a state of the given
 * room, from an image at a 4-aligned address. Refuses with qelStsContextMatchErr, writing
 * nothing, an image whose id or offsets are not this library's, whose room is not the given
 * one, whose sign is neither of the two, or whose size is outside 1..room or not normalised (a
 * zero top word). Words above the size are copied as they are: they carry no value, and
 * operations may leave them non-zero. */
QelStatusCode cpUnpackBigNumCtx(const uint8_t* pImage, _cpBigNum* pBN, int room);
/* What an image accepted by cpCheckBigNumImage holds: its sign, its size and its number words
 * (room of them, least significant first, inside the image). */
typedef struct {
    QelsBigNumSGN sign;
    int32_t size;
    const uint8_t* number;
} cpBigNumImage;
/* The checks of cpUnpackBigNumCtx alone, writing nothing but *pView (when not null) on
 * success: qelStsNoErr, else qelStsContextMatchErr. For a caller that checks every part of a
 * larger image, and the values of those parts against each other, before it writes any. */
QelStatusCode cpCheckBigNumImage(const uint8_t* pImage, int room, cpBigNumImage* pView);

/* Scratch lists: count states of ceil(bits/32) words carved from one piece of memory. An item
 * is this record (at the item's own, unaligned address), then its state at the item's address
 * rounded up to 4 plus the record's size. */
#pragma pack(push, 1)
typedef struct _cpBigNumListItem {
    struct _cpBigNumListItem* next;
    _cpBigNum* bn;
} BigNumList;
#pragma pack(pop)
int cpBigNumListGetSize(int bits, int count);
/* Returns the head for count >= 1, null otherwise. */
BigNumList* cpBigNumListInit(int bits, int count, void* pMem);
/* Pops the head's state (null when the list is empty) and advances *ppList. */
_cpBigNum* cpBigNumListGet(BigNumList** ppList);

/* Read-only states holding 1, 2 and 3 (room 1, no extra word: operands only). */
const _cpBigNum* cpBN_OneRef(void);
const _cpBigNum* cpBN_TwoRef(void);
const _cpBigNum* cpBN_ThreeRef(void);

}

#endif
