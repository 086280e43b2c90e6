// The fixed-algorithm hash functions: Update and MessageDigest of SHA-1, SHA-256, SHA-384,
// SHA-512, MD5 and SHA-224, over message lengths, in clocks per message byte.
#include <stdlib.h>

#include "layer/lxbench.h"
#include "qelcp/hash.h"
#include "suites/hash_common.h"

namespace {

// Times six fixed hashes, each as an Update on a prepared state and as a one-shot digest. One
// class serves them: canStart derives the names of the matching size query and initialisation from
// the measured name, and initData finds both in a table and calls them through pointers. Message,
// state and digest buffer stand outside the class because the timed expressions read them
// directly. The timed calls must run between initData, which fills these variables, and flushData,
// which releases them.
tbIterator<int> msgLen;
lxVector pDigest(lx8u);
lxVector pSrc(lx8u);
void* pState = nullptr;
// The longest digest here is SHA-512's with 64 bytes, so one buffer size fits each algorithm; MD5
// writes 16 of them.
const int digestLen = 64;

// The size query and initialisation of each fixed hash, by name.
struct FixedHashRow {
    const char* getSizeName;
    QelStatusCode (*getSize)(int*);
    const char* initName;
    QelStatusCode (*init)(void*);
};
// The captureless lambda converts to a plain function pointer and restores the context type, so
// initialisations with different parameter types share one table column.
#define FIXED_HASH_ROW(ALG, CTX)                                                      \
    {"qels" #ALG "GetSize", qels##ALG##GetSize, "qels" #ALG "Init",                   \
     [](void* p) { return qels##ALG##Init((CTX*)p); }}
const FixedHashRow fixedHashRows[] = {
    FIXED_HASH_ROW(SHA1, _cpSHA1Ctx),     FIXED_HASH_ROW(SHA224, _cpSHA256Ctx), FIXED_HASH_ROW(SHA256, _cpSHA256Ctx),
    FIXED_HASH_ROW(SHA384, _cpSHA512Ctx), FIXED_HASH_ROW(SHA512, _cpSHA512Ctx), FIXED_HASH_ROW(MD5, _cpMD5Ctx),
};
#undef FIXED_HASH_ROW

}  // namespace

// The names of the size query and initialisation that belong to a measured function: its
// library prefix with the algorithm ("qelsMD5", "qelsSHA1", "qelsSHA256") and the suffix.
void hashDerivedNames(const tbString& funcName, tbString* getSizeName, tbString* initName)
{
    // qelsSHA384Update matches neither test and keeps ten characters, which gives
    // qelsSHA384GetSize and qelsSHA384Init. An algorithm whose prefix has another length needs its
    // own case here.
    const int keep = funcName.found("MD5") ? 7 : funcName.found("SHA1") ? 8 : 10;
    const tbString prefix = funcName.substr(0, keep);
    *getSizeName = prefix + tbString("GetSize");
    *initName = prefix + tbString("Init");
}

namespace {

class TimcpHash : public lxcpTest {
public:
    TimcpHash(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
              tbString srcPath, tbString tag)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag)
    {
    }

    bool canStart() override
    {
        m_parms.push_back(&msgLen);
        hashLengthsInit(msgLen, !funcName().found("Update"));
        hashDerivedNames(funcName(), &m_getSizeName, &m_initName);
        return true;
    }

    bool initData() override
    {
        if (!hashVectorsCreate(pSrc, msgLen.value(), &pDigest, digestLen))
            return false;
        const FixedHashRow* row = nullptr;
        for (const FixedHashRow& r : fixedHashRows)
            if (m_getSizeName == tbString(r.getSizeName))
                row = &r;
        // A derived name without a table row stops here, before a call through a null row.
        if (row == nullptr)
            return false;
        int size = 0;
        if (checkStatus(row->getSize(&size), m_getSizeName) > TB_RES_WRN)
            return false;
        pState = malloc((size_t)size);
        if (pState == nullptr)
            return false;
        row = nullptr;
        // Both names come from one prefix, so this search ends on the same row as the first.
        for (const FixedHashRow& r : fixedHashRows)
            if (m_initName == tbString(r.initName))
                row = &r;
        if (row == nullptr)
            return false;
        return checkStatus(row->init(pState), m_initName) <= TB_RES_WRN;
    }

    void flushData() override
    {
        free(pState);
        pState = nullptr;
        pSrc.deleteVector();
        pDigest.deleteVector();
    }

    double getDivisor() override { return (double)msgLen.value(); }
    tbString getUnit() override { return tbString("e"); }

    tbString m_getSizeName;
    tbString m_initName;
};

}  // namespace

// The state is initialised once in initData and never finalised, so successive timed calls go on
// hashing into the same message.
#define HASH_UPDATE(ALG, CTX) \
    LX_TIMING(qels##ALG##Update, qels##ALG##Update(pSrc.m_p8u, msgLen.value(), (CTX*)pState))
#define HASH_DIGEST(ALG) LX_TIMING(qels##ALG##MessageDigest, qels##ALG##MessageDigest(pSrc.m_p8u, msgLen.value(), pDigest.m_p8u))
// The context type must match the one in the algorithm's table row: SHA-224 runs on the SHA-256
// context and SHA-384 on the SHA-512 one.
HASH_UPDATE(SHA1, _cpSHA1Ctx)
HASH_DIGEST(SHA1)
HASH_UPDATE(SHA256, _cpSHA256Ctx)
HASH_DIGEST(SHA256)
HASH_UPDATE(SHA384, _cpSHA512Ctx)
HASH_DIGEST(SHA384)
HASH_UPDATE(SHA512, _cpSHA512Ctx)
HASH_DIGEST(SHA512)
HASH_UPDATE(MD5, _cpMD5Ctx)
HASH_DIGEST(MD5)
HASH_UPDATE(SHA224, _cpSHA256Ctx)
HASH_DIGEST(SHA224)

LX_REG(TimcpHash, qelsSHA1Update);
LX_REG(TimcpHash, qelsSHA1MessageDigest);
LX_REG(TimcpHash, qelsSHA256Update);
LX_REG(TimcpHash, qelsSHA256MessageDigest);
LX_REG(TimcpHash, qelsSHA384Update);
LX_REG(TimcpHash, qelsSHA384MessageDigest);
LX_REG(TimcpHash, qelsSHA512Update);
LX_REG(TimcpHash, qelsSHA512MessageDigest);
LX_REG(TimcpHash, qelsMD5Update);
LX_REG(TimcpHash, qelsMD5MessageDigest);
LX_REG(TimcpHash, qelsSHA224Update);
LX_REG(TimcpHash, qelsSHA224MessageDigest);
