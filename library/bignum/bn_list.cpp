/* Scratch lists of equal-capacity states carved out of one piece of context memory, and the
 * read-only constants 1, 2 and 3. */
#include "bignum/bn_state.h"

static int itemBytes(int bits)
{
    int bytes = 0;
    qelsBigNumGetSize((bits + 31) >> 5, &bytes);
    return bytes + (int)sizeof(BigNumList);
}

int cpBigNumListGetSize(int bits, int count)
{
    return count * itemBytes(bits) + 3;
}

BigNumList* cpBigNumListInit(int bits, int count, void* pMem)
{
    if (count < 1)
        return nullptr;
    const int len = (bits + 31) >> 5, item = itemBytes(bits);
    /* Built from the last item to the first, so the chain runs in increasing addresses. */
    BigNumList* next = nullptr;
    for (int k = count - 1; k >= 0; k--) {
        uint8_t* at = (uint8_t*)pMem + (size_t)k * item;
        BigNumList* it = (BigNumList*)at; /* items are not aligned: the record is packed */
        _cpBigNum* bn = (_cpBigNum*)(cpAlignPtr<uint8_t>(at, 4) + sizeof(BigNumList));
        qelsBigNumInit(len, bn);
        it->next = next;
        it->bn = bn;
        next = it;
    }
    return next;
}

_cpBigNum* cpBigNumListGet(BigNumList** ppList)
{
    BigNumList* it = *ppList;
    if (!it)
        return nullptr;
    *ppList = it->next;
    return it->bn;
}

namespace {

/* A constant: the header, then its one value word, then its one buffer word. */
struct BnConstChunk {
    _cpBigNum bn;
    uint32_t number[1];
    uint32_t buffer[1];
};

}  // namespace

#define BN_CONST_CHUNK(name, value) \
    static const BnConstChunk name = { \
        {BN_ID, qelBigNumPositive, 1, 1, (uint32_t*)name.number, (uint32_t*)name.buffer}, {value}, {0}}

BN_CONST_CHUNK(cpChunk_BN1, 1);
BN_CONST_CHUNK(cpChunk_BN2, 2);
BN_CONST_CHUNK(cpChunk_BN3, 3);

const _cpBigNum* cpBN_OneRef(void) { return &cpChunk_BN1.bn; }
const _cpBigNum* cpBN_TwoRef(void) { return &cpChunk_BN2.bn; }
const _cpBigNum* cpBN_ThreeRef(void) { return &cpChunk_BN3.bn; }
