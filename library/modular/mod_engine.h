/* The modular engine: one odd modulus m with its Montgomery constants, a table of arithmetic
 * methods and a pool of scratch numbers, all in caller memory.
 *
 * Layout from the engine's start (4-aligned): the header below, then m, R mod m and R^2 mod m
 * (modLen words each, R = 2^(32*modLen)), up to two extra numbers of a field, then poolLen
 * elements of peLen words. Every number is a word array, least significant word first.
 *
 * Pool discipline: an operation takes its temporaries with gsPoolTake and gives them back with
 * gsPoolRelease in the reverse order, so the pool is a stack and poolUsed is 0 between two
 * top-level operations. A take of k elements yields k*peLen contiguous words (a take of 2 holds
 * a double-length product). Callers size the pool for the deepest nesting they use; a short
 * pool is a programming error, caught by the assertion of debug builds. */
#ifndef QEL_MODULAR_MOD_ENGINE_H
#define QEL_MODULAR_MOD_ENGINE_H

#include <assert.h>
#include "frame/constant_time.h"

struct gsModEngine;

typedef uint32_t* (*gsModUnary)(uint32_t* r, const uint32_t* a, gsModEngine* e);
typedef uint32_t* (*gsModBinary)(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e);
/* t (2*modLen words) is overwritten. */
typedef uint32_t* (*gsModReduce)(uint32_t* r, uint32_t* t, gsModEngine* e);

/* Method table; a null slot is an operation the table does not offer. */
typedef struct {
    gsModUnary encode;   /* a*R mod m */
    gsModUnary decode;   /* a/R mod m */
    gsModBinary mul;     /* a*b/R mod m */
    gsModUnary sqr;      /* a^2/R mod m */
    gsModReduce red;     /* t/R mod m, t < m*R */
    gsModBinary add;     /* a + b mod m */
    gsModBinary sub;     /* a - b mod m */
    gsModUnary neg;      /* -a mod m */
    gsModUnary div2;     /* a/2 mod m */
    gsModUnary mul2;     /* 2a mod m */
    gsModUnary mul3;     /* 3a mod m */
} gsModMethod;

/* Sixteen fields (64 bytes in the 32-bit build). Packed to 4 so that an engine keeps the
 * caller's 4-byte alignment where pointers are 8 bytes wide. */
#pragma pack(push, 4)
struct gsModEngine {
    gsModEngine* pParent;      /* ground-field engine of an extension field; null here */
    int32_t extDegree;         /* 1 */
    int32_t modBitLen;         /* bit size given to gsModEngineInit */
    int32_t modLen;            /* ceil(modBitLen/32) */
    int32_t modLen32;          /* 0 here (set by field code that builds its own engines) */
    int32_t peLen;             /* words per pool element: at least modLen */
    const gsModMethod* method;
    uint32_t* pModulus;        /* m */
    uint32_t montFactor;       /* -m^-1 mod 2^32 */
    uint32_t* pMontR;          /* R mod m, the Montgomery one */
    uint32_t* pMontR2;         /* R^2 mod m */
    uint32_t* pHalfModulus;    /* first extra number, null without */
    uint32_t* pQnr;            /* second extra number, null without */
    int32_t poolUsed;          /* elements taken */
    int32_t poolLen;           /* elements in all */
    uint32_t* pPool;           /* element 0 */
};
#pragma pack(pop)

#define GS_MODLEN(e) ((e)->modLen)
#define GS_MODULUS(e) ((e)->pModulus)
#define GS_MONT_ONE(e) ((e)->pMontR)

/* Takes k contiguous elements; null when the pool is short (asserted in debug builds). */
QEL_INLINE uint32_t* gsPoolTake(gsModEngine* e, int k)
{
    assert(e->poolUsed + k <= e->poolLen && "modular engine: scratch pool exhausted");
    if (e->poolUsed + k > e->poolLen)
        return NULL;
    uint32_t* p = e->pPool + (size_t)e->poolUsed * e->peLen;
    e->poolUsed += k;
    return p;
}

QEL_INLINE void gsPoolRelease(gsModEngine* e, int k)
{
    e->poolUsed -= e->poolUsed < k ? e->poolUsed : k;
}

/* Wipes the elements not taken: what an operation on secrets leaves there when it returns. */
QEL_INLINE void gsPoolWipeFree(gsModEngine* e)
{
    cpCtWipe(e->pPool + (size_t)e->poolUsed * e->peLen, 4 * (size_t)(e->poolLen - e->poolUsed) * e->peLen);
}

/* Debug check at the end of an operation: the pool is back at the level it had on entry. */
QEL_INLINE void gsPoolCheckLevel(const gsModEngine* e, int entryLevel)
{
    assert(e->poolUsed == entryLevel && "modular engine: scratch pool not balanced");
    (void)e;
    (void)entryLevel;
}

/* Whether n words are all zero (variable time: for public values). */
QEL_INLINE bool gsIsZeroWords(const uint32_t* a, int n)
{
    uint32_t d = 0;
    for (int i = 0; i < n; i++)
        d |= a[i];
    return d == 0;
}

extern "C" {

/* ---- layout and constants, as separate steps ----
 *
 * An engine's memory, from its 4-aligned start: the header; the numbers of modLen words each,
 * modLen = ceil(modBits/32): the modulus, R mod m, R^2 mod m, then `extra` more (0 to 2: the
 * half modulus and the quadratic non-residue of a prime field, at pHalfModulus and pQnr); the
 * pool of poolLen elements of peLen >= modLen words (longer elements: the additive methods
 * need modLen + 1 words, a scalar buffer of the curves orderLen + 1). */

/* Byte size of such an engine (no alignment slack). */
int gsModEngineLayoutSize(int modBits, int peLen, int poolLen, int extra);
/* Lays the engine out: header with no parent, degree 1, the bit and word sizes, the method and
 * the pointers; the constants (montFactor) zero, poolUsed 0. The numbers and the pool are not
 * touched. No checks: modBits >= 1, peLen >= modLen, poolLen >= 1, 0 <= extra <= 2. */
void gsModEngineLayout(gsModEngine* e, int modBits, int peLen, int poolLen, int extra, const gsModMethod* method);
/* Sets a public modulus into a laid-out engine: m (modLen words, its top words may be zero
 * when the layout's bit size is above m's) is copied, and montFactor, R mod m and R^2 mod m
 * are found by long division. The division works over R^2 and the words after it (the extra
 * numbers and the pool), which must hold modLen + 1 words: qelStsLengthErr otherwise; an even m
 * gives qelStsBadModulusErr; in both cases nothing is written. */
QelStatusCode gsModEngineSetModulus(gsModEngine* e, const uint32_t* pModulus);
/* The same for a secret modulus (an RSA factor): the constants are found without a branch or
 * an address that depends on m, in time that depends on the layout's bit size alone. m must
 * have modBits or modBits - 1 significant bits (not checked: that would read the secret); the
 * pool's first 2 * modLen words are work space (qelStsLengthErr when the pool is smaller) and
 * are wiped. */
QelStatusCode gsModEngineSetModulus_sscm(gsModEngine* e, const uint32_t* pModulus);

/* Byte size of an engine for modBits-bit moduli with poolLen elements of modLen words and no
 * extra numbers (no alignment slack). */
QelStatusCode gsModEngineGetSize(int modBits, int poolLen, int* pSize);
/* Checks (modBits, then an even modulus, then poolLen, at least 2 with a modulus), then lays the
 * engine out for modBits bits and poolLen elements of modLen words and, given a modulus,
 * sets it (gsModEngineSetModulus). */
QelStatusCode gsModEngineInit(gsModEngine* e, const uint32_t* pModulus, int modBits, int poolLen,
                              const gsModMethod* method);
/* The same with a secret modulus (gsModEngineSetModulus_sscm). */
QelStatusCode gsModEngineInit_sscm(gsModEngine* e, const uint32_t* pModulus, int modBits, int poolLen,
                                   const gsModMethod* method);
/* -m0^-1 mod 2^32 for an odd m0. */
uint32_t gsMontFactor(uint32_t m0);

/* Packed image: the header with its number pointers as byte offsets from the engine's start, its
 * method as a table number and no other address, then m, R and R^2 (zeros for an engine never
 * given a modulus, montFactor 0: what its memory held before the layout stays out). Position
 * independent; the pool is not part of it. pDst may be e itself (the engine becomes its image).
 * Returns the image's byte size. */
int gsPackModEngineCtx(const gsModEngine* e, uint8_t* pDst);
/* Rebuilds a working engine at e from an image, which comes from caller bytes. Accepted are the
 * images gsPackModEngineCtx writes for an engine that gsModEngineInit laid out with poolLen
 * elements and `method`, and then either
 * - never set: the layout for layoutBits bits, its numbers zero (rebuilt as that layout), or
 * - set with an odd modulus of at most maxModBits bits (and at most a big number's 512 words):
 *   the bit size the modulus's own, montFactor, R mod m and R^2 mod m those of the modulus
 *   (recomputed: two long divisions).
 * Any other image gives qelStsContextMatchErr and nothing is written. */
QelStatusCode gsUnpackModEngineCtx(const uint8_t* pSrc, gsModEngine* e, int layoutBits, int maxModBits, int poolLen,
                                   const gsModMethod* method);
/* The checks of gsUnpackModEngineCtx alone, writing nothing: qelStsNoErr, else
 * qelStsContextMatchErr. For a caller that checks every part of a larger image before it writes
 * any. */
QelStatusCode gsCheckModEngineImage(const uint8_t* pSrc, int layoutBits, int maxModBits, int poolLen,
                                    const gsModMethod* method);

/* The four method tables. The prime-field table is also reachable as an object, for records that
 * are constant-initialised with its address. */
extern const gsModMethod gsArithGFpTable;
const gsModMethod* gsArithGFp(void);
const gsModMethod* gsModArithMont(void);
const gsModMethod* gsModArithRSA(void);
const gsModMethod* gsModArithDLP(void);

/* Methods: operands and results of modLen words below m; r may be any operand. */
uint32_t* gs_mont_encode(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_decode(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_mul(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e);
uint32_t* gs_mont_sqr(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_red(uint32_t* r, uint32_t* t, gsModEngine* e);
/* The additive methods need pool elements of at least modLen+1 words (div2). */
uint32_t* gs_mont_add(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e);
uint32_t* gs_mont_sub(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e);
uint32_t* gs_mont_neg(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_div2(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_mul2(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_mul3(uint32_t* r, const uint32_t* a, gsModEngine* e);

/* Inverses of 0 < a < m (variable time, for public values): alm_mont_inv gives r = a^-1 * 2^k
 * mod m and returns k, 0 without an inverse; gs_mont_inv gives a^-1 * R mod m, null without an
 * inverse. r keeps its contents on failure. Pool: 4 elements. */
int alm_mont_inv(uint32_t* r, const uint32_t* a, gsModEngine* e);
uint32_t* gs_mont_inv(uint32_t* r, const uint32_t* a, gsModEngine* e);

}

#endif
