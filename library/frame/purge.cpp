#include "frame/internal.h"

/* The area may lie at any address, so the word stores are declared unaligned. */
typedef volatile uint32_t __attribute__((aligned(1))) cpUnalignedWord;

void PurgeBlock(void* pDst, int length)
{
    cpUnalignedWord* w = (cpUnalignedWord*)pDst;
    int n = 0;
    for (; n + 4 <= length; n += 4)
        *w++ = 0;
    volatile uint8_t* b = (volatile uint8_t*)w;
    for (; n < length; n++)
        *b++ = 0;
}
