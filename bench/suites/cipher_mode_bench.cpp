#include "suites/cipher_mode_bench.h"

#include <limits.h>

#include "session/tb_test.h"

bool cipherModeCanStart(const CipherModeBench& b, tbTest& test)
{
    test.m_parms.push_back(b.inplace);
    test.m_parms.push_back(b.msgLen);
    test.m_parms.push_back(b.third);
    tbParameter* mode = b.noModeParm;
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
    b.modeParmsInit(b.blockBits);
    return true;
}

void cipherModeRoundLengths(const CipherModeBench& b)
{
    const int unit = b.blockBits / 8;
    const int largest = INT_MAX / unit * unit;
    for (tbList<int>::iterator it = b.msgLen->begin(); it != b.msgLen->end(); ++it) {
        const int v = *it;
        const int r = v % unit;  // carries the sign of v: -1 becomes 16, -17 becomes 0
        if (r != 0)
            *it = v > largest ? largest : v - r + unit;
    }
}

bool cipherModeInitData(const CipherModeBench& b)
{
    const int length = b.msgLen->value();
    const int keyBytes = b.keyLen ? b.keyLen->value() >> 3 : b.fixedKeyBytes;
    for (int i = 0; i < b.makeCount; ++i) {
        const CipherDataStep& step = b.make[i];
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

void cipherSegmentParmsInit(tbIterator<int>& blockSize, tbDefault<int>& ctrNumBitSize, tbDefault<int>& dummy,
                            int blockBits)
{
    dummy.init(0, "", "");
    blockSize.init("blockSize");
    blockSize.add(1);
    blockSize.add(blockBits / 16);
    blockSize.add(blockBits / 8);
    ctrNumBitSize.init(blockBits, "ctrNumBitSize", "");
}
