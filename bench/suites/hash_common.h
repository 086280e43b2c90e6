// What the hash benchmark sources share: the message-length list and, for the generic
// interfaces, the "hash alg" parameter with its odometer.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include "layer/lxcp.h"
#include "layer/lxvector.h"

#include "foundation/tb_base.h"
#include "foundation/tb_enumiterator.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_stream.h"
#include "session/tb_test.h"

// Names "length" afresh and fills its default list, from 16 bytes with `withShort`, else
// from 128.
inline void hashLengthsInit(tbIterator<int>& len, bool withShort)
{
    len.init("length");
    if (withShort) {
        len.add(16);
        len.add(64);
    }
    static const int lengths[] = {128, 256, 1024, 2048, 3072, 4096, 8192, 16384, 32768};
    for (int v : lengths)
        len.add(v);
}

// The message of `len` random bytes and, given a digest vector, the digest buffer of
// `digestLen` bytes of the default constant; false when either cannot be created.
inline bool hashVectorsCreate(lxVector& src, int len, lxVector* digest = nullptr, int digestLen = 0)
{
    if (!src.createVectorExt(len, 0, SET_RANDOM, 0.0, 0.0))
        return false;
    return digest == nullptr || digest->createVectorExt(digestLen, 2 * tbGetVectorShift(), SET_DEFAULT, 0.0, 0.0);
}

// The values of "hash alg" in list order, with their names and library algorithm ids.
struct HashAlgRow {
    int value;
    const char* name;
    int id;
};
inline const HashAlgRow* hashAlgRows(int* count)
{
    static const HashAlgRow rows[] = {
        {0, "sha1", 1},   {1, "sha256", 2}, {2, "sha224", 3},     {3, "sha512", 4},     {4, "sha384", 5},
        {7, "md5", 6},    {8, "sm3", 7},    {5, "sha512_224", 8}, {6, "sha512_256", 9},
    };
    *count = (int)(sizeof rows / sizeof rows[0]);
    return rows;
}

// Row index of a "hash alg" value, -1 outside the table.
inline int hashAlgIndex(int value)
{
    int n;
    const HashAlgRow* rows = hashAlgRows(&n);
    for (int i = 0; i < n; ++i)
        if (rows[i].value == value)
            return i;
    return -1;
}

// Names the values 0..8, rebuilds the list in row order and lets the value input replace it
// (the framework reads listed parameters only, and "hash alg" is not listed).
inline void hashAlgInit(tbMapIterator<int>& alg)
{
    int n;
    const HashAlgRow* rows = hashAlgRows(&n);
    for (int v = 0; v < n; ++v)
        alg[v] = rows[hashAlgIndex(v)].name;
    alg.init("hash alg");
    for (int i = 0; i < n; ++i)
        alg.add(rows[i].value);
    alg.fromIStream(g_istrm);
}

// The odometer over ("length" fast, "hash alg" slow); false when a list is empty or done.
inline bool hashAlgStep(bool first, tbIterator<int>& len, tbMapIterator<int>& alg)
{
    if (first)
        return len.firstValue() && alg.firstValue();
    if (len.nextValue())
        return true;
    return len.firstValue() && alg.nextValue();
}

// The data of a generic hash benchmark source, shared by its two tests.
struct HashAlgData {
    tbIterator<int> msgLen;
    tbMapIterator<int> hashAlg;
    lxVector pSrc{lx8u};
    void* pState = nullptr;
    uint8_t md[64];
};

// A generic hash test over ("length", "hash alg"). `Sel` gives the file's data (`data()`),
// stores the selector of a "hash alg" value (`select`), and names and makes the state size
// query and initialisation (`getSizeName`, `getSize`, `initName`, `init`).
template <class Sel>
class HashAlgTest : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    bool canStart() override
    {
        HashAlgData& d = Sel::data();
        hashAlgInit(d.hashAlg);
        m_parms.push_back(&d.msgLen);
        hashLengthsInit(d.msgLen, !funcName().found("Update"));
        return true;
    }

    bool canContinue() override
    {
        HashAlgData& d = Sel::data();
        if (!hashAlgStep(m_firstStep, d.msgLen, d.hashAlg))
            return false;
        Sel::select(d.hashAlg.value());
        return true;
    }

    bool initData() override
    {
        HashAlgData& d = Sel::data();
        if (!hashVectorsCreate(d.pSrc, d.msgLen.value()))
            return false;
        int size = 0;
        if (checkStatus(Sel::getSize(&size), Sel::getSizeName) > TB_RES_WRN || size == 0)
            return false;
        d.pState = malloc((size_t)size);
        if (d.pState == nullptr)
            return false;
        return checkStatus(Sel::init(d.pState), Sel::initName) <= TB_RES_WRN;
    }

    void flushData() override
    {
        HashAlgData& d = Sel::data();
        free(d.pState);
        d.pState = nullptr;
        d.pSrc.deleteVector();
    }

    double getDivisor() override { return (double)Sel::data().msgLen.value(); }
    tbString getUnit() override { return tbString("e"); }

    void parmsToOstrm() override
    {
        HashAlgData& d = Sel::data();
        d.msgLen.toOStream(g_ostrm);
        d.hashAlg.toOStream(g_ostrm);
    }

    void parmsToCstrm() override
    {
        HashAlgData& d = Sel::data();
        d.msgLen.toCStream(g_cstrm);
        d.hashAlg.toCStream(g_cstrm);
    }
};
