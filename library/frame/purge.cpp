#include "frame/internal.h"

void PurgeBlock(void* pDst, int length)
{
    volatile uint32_t* w = (volatile uint32_t*)pDst;
    int n = 0;
    for (; n + 4 <= length; n += 4)
        *w++ = 0;
    volatile uint8_t* b = (volatile uint8_t*)w;
    for (; n < length; n++)
        *b++ = 0;
}
