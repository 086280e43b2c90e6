/*
 * Carries a block-cipher mode benchmark through its life, driven by the tables and pointers of a
 * CipherModeBench record instead of per-cipher code. cipherBlockModes fills such a record for
 * 128-bit blocks; the step functions then read it to list parameters and give them values, round
 * lengths to blocks, make vectors and key contexts, and release them. No state is kept here
 * between calls: it lives in the objects the record points to, which must outlive the record. The
 * data has to be made before timed code reads through pSrc and pDst.
 */
#include "suites/cipher_mode_bench.h"

#include <limits.h>

#include "session/tb_test.h"

bool cipherModeCanStart(const CipherModeBench& b, tbTest& test)
{
    test.m_parms.push_back(b.inplace);
    test.m_parms.push_back(b.msgLen);
    test.m_parms.push_back(b.third);
    tbParameter* mode = b.noModeParm;
    // Row order matters only for a name that holds two of the texts, since the search stops at the
    // first hit.
    for (int i = 0; i < b.modeParmCount; ++i) {
        if (test.funcName().found(b.modeParms[i].text)) {
            mode = b.modeParms[i].parm;
            break;
        }
    }
    if (mode)
        test.m_parms.push_back(mode);

    b.msgLen->init("length");
    for (int i = 0; i < b.lengthCount; ++i)
        b.msgLen->add(b.lengths[i]);
    if (b.keyLen) {
        b.keyLen->init("keyBitSize");
        for (int i = 0; i < b.keyBitCount; ++i)
            b.keyLen->add(b.keyBits[i]);
    }
    b.modeParmsInit(b);
    return true;
}

void cipherRoundLengths(tbIterator<int>& lengths, int unit, CipherNegativeLength negative)
{
    // For a unit of 16 this is 2147483632; clamping to it keeps v - r + unit from overflowing int.
    const int largest = INT_MAX / unit * unit;
    for (tbList<int>::iterator it = lengths.begin(); it != lengths.end(); ++it) {
        const int v = *it;
        const int r = v % unit;  // carries the sign of v: v - r is the multiple towards zero
        if (r == 0)
            continue;
        // With unit 16, a length of 100 has r = 4 and becomes 100 - 4 + 16 = 112.
        if (v > largest)
            *it = largest;
        else
            *it = r < 0 && negative == CIPHER_NEGATIVE_UP ? v - r : v - r + unit;
    }
}

void cipherModeRoundLengths(const CipherModeBench& b)
{
    cipherRoundLengths(*b.msgLen, b.blockBits / 8, CIPHER_NEGATIVE_PAST_ZERO);
}

// A failing step returns at once: what earlier steps made stays in place, and pSrc and pDst keep
// their previous values.
bool cipherModeInitData(const CipherModeBench& b)
{
    const int length = b.msgLen->value();
    const int keyBytes = b.keyLen ? b.keyLen->value() >> 3 : b.fixedKeyBytes;
    for (int i = 0; i < b.makeCount; ++i) {
        const CipherDataStep& step = b.make[i];
        // This step has no vector. Making contexts reads the key vector, so the table must place
        // it after the key step.
        if (step.kind == CIPHER_CONTEXTS) {
            if (!b.contextsMake(keyBytes))
                return false;
            continue;
        }
        const int n = step.kind == CIPHER_DATA_LENGTH ? length
                      : step.kind == CIPHER_DATA_BLOCK ? b.blockBits / 8
                                                       : keyBytes;
        if (!step.vector->createVector(n, SET_RANDOM, 0, 0))
            return false;
    }
    *b.pSrc = b.src->m_p8u;
    *b.pDst = b.inplace->value() ? *b.pSrc : b.dst->m_p8u;
    return true;
}

void cipherModeFlushData(const CipherModeBench& b)
{
    for (int i = 0; i < b.releaseCount; ++i) {
        // The context step's vector is null and must not be dereferenced.
        if (b.release[i].kind == CIPHER_CONTEXTS)
            b.contextsRelease();
        else
            b.release[i].vector->deleteVector();
    }
}

double cipherModeDivisor(const CipherModeBench& b)
{
    return (double)b.msgLen->value();
}

namespace {

// Segment sizes 1, one eighth and one whole block, a counter of one block, the placeholder 0.
void blockModeParmsInit(const CipherModeBench& b)
{
    b.dummy->init(0, "", "");
    b.blockSize->init("blockSize");
    b.blockSize->add(1);
    // 128 / 16 = 8 bytes, half a block.
    b.blockSize->add(b.blockBits / 16);
    b.blockSize->add(b.blockBits / 8);
    b.ctrNumBitSize->init(b.blockBits, "ctrNumBitSize", "");
}

const int blockModeLengths[] = {32, 64, 96, 128, 160, 192, 224, 256, 512, 1024, 2048, 3072, 4096, 8192, 16384, 32768};

}  // namespace

CipherModeBench cipherBlockModes(const CipherBlockModeObjects& o, CipherBlockModeTables& tables, const int* keyBits,
                                 int keyBitCount, bool (*contextMake)(int keyBytes), void (*contextRelease)())
{
    const CipherBlockModeTables filled = {
        {{"CFB", o.blockSize}, {"OFB", o.blockSize}, {"CTR", o.ctrNumBitSize}},
        {{CIPHER_DATA_LENGTH, o.src},
         {CIPHER_DATA_LENGTH, o.dst},
         {CIPHER_DATA_BLOCK, o.iv},
         {CIPHER_DATA_KEY, o.key},
         {CIPHER_DATA_BLOCK, o.ctr},
         {CIPHER_CONTEXTS, nullptr}},
    };
    // The record keeps pointers into these tables, so they are copied to the caller's storage;
    // pointing at the local would dangle after return.
    tables = filled;
    CipherModeBench b{};
    b.blockBits = 128;
    b.inplace = o.inplace;
    b.msgLen = o.msgLen;
    CIPHER_LIST(b.lengths, b.lengthCount, blockModeLengths);
    b.keyLen = o.keyLen;
    b.keyBits = keyBits;
    b.keyBitCount = keyBitCount;
    // The same object as keyLen, so canStart lists it once, through this field.
    b.third = o.keyLen;
    CIPHER_LIST(b.modeParms, b.modeParmCount, tables.modeParms);
    b.noModeParm = o.dummy;
    b.modeParmsInit = blockModeParmsInit;
    b.blockSize = o.blockSize;
    b.ctrNumBitSize = o.ctrNumBitSize;
    b.dummy = o.dummy;
    CIPHER_LIST(b.make, b.makeCount, tables.steps);
    // Sharing the make table means a step added there is released too.
    CIPHER_LIST(b.release, b.releaseCount, tables.steps);
    b.contextsMake = contextMake;
    b.contextsRelease = contextRelease;
    b.src = o.src;
    b.dst = o.dst;
    b.pSrc = o.pSrc;
    b.pDst = o.pDst;
    return b;
}
