/* Helpers of the RSA encryption schemes and signatures: hash and mask by id or by record, and
 * numbers laid out in the caller's scratch. */
#include <string.h>
#include "rsa/rsa_scheme.h"
#include "frame/constant_time.h"

bool cpRSAHashById(cpRSAHash* h, int32_t hashAlg)
{
    h->alg = hashAlg;
    h->method = NULL;
    return cpHashOpsById(&h->ops, hashAlg);
}

bool cpRSAHashByMethod(cpRSAHash* h, const _cpHashMethodRecord* pMethod)
{
    /* a foreign record could claim digests longer than the stack areas of the schemes */
    if (!cpIsLibraryHashMethod(pMethod))
        return false;
    cpHashOpsByMethod(&h->ops, pMethod);
    h->alg = pMethod->algorithm;
    h->method = pMethod;
    return true;
}

void cpRSADigest(const cpRSAHash* h, const uint8_t* pMsg, int len, uint8_t* pMD)
{
    cpHashOpsDigest(&h->ops, pMsg, len, pMD);
}

void cpRSAMaskXor(const cpRSAHash* h, const uint8_t* pSeed, int seedLen, uint8_t* pDst, int maskLen, uint8_t* pMask)
{
    if (h->method)
        qelsMGF1_rmf(pSeed, seedLen, pMask, maskLen, h->method);
    else
        qelsMGF(pSeed, seedLen, pMask, maskLen, h->alg);
    for (int i = 0; i < maskLen; i++)
        pDst[i] ^= pMask[i];
    cpCtWipe(pMask, (size_t)maskLen);
}

uint32_t* cpRSA_LayNumber(_cpBigNum* bn, uint32_t* p, int room)
{
    bn->id = BN_ID;
    bn->sign = qelBigNumPositive;
    bn->size = 1;
    bn->room = room;
    bn->number = p;
    bn->buffer = NULL; /* the RSA ciphers do not use it */
    p[0] = 0;
    return p + room + 2;
}

void cpRSA_FromOctets(_cpBigNum* bn, const uint8_t* pSrc, int len)
{
    const int n = cpFromOctStr_BNU32(bn->number, pSrc, len);
    bn->size = cpTrimLen_BNU(bn->number, n);
    bn->sign = qelBigNumPositive;
}

bool cpRSA_ToOctets(uint8_t* pDst, int len, const _cpBigNum* bn)
{
    return cpToOctStr_BNU(pDst, len, bn->number, bn->size) != 0;
}

bool cpRSA_BelowModulus(const _cpBigNum* bn, const gsModEngine* eN)
{
    const int nN = cpTrimLen_BNU(eN->pModulus, eN->modLen);
    return cpCmp_BNU(bn->number, BN_LEN(bn), eN->pModulus, nN) < 0;
}
