/* Packed, position-independent images of big-number states. */
#include <string.h>
#include "bignum/bn_state.h"
#include "frame/bytes.h"

/* Image header: id, sign, size, room, offset of number, offset of buffer (32 bits each). */
enum { IMG_ID, IMG_SIGN, IMG_SIZE, IMG_ROOM, IMG_NUMBER, IMG_BUFFER, IMG_WORDS };

/* Offsets of the arrays in a state built by qelsBigNumInit. */
static int32_t numberOffset(void) { return (int32_t)sizeof(_cpBigNum); }
static int32_t bufferOffset(int32_t room) { return numberOffset() + 4 * (room + 1); }

void cpPackBigNumCtx(const _cpBigNum* pBN, uint8_t* pImage)
{
    uint8_t* img = cpAlignPtr<uint8_t>(pImage, 4);
    int32_t room = pBN->room;
    /* Taken before the header is written: the image may be the state itself. */
    const uint32_t* number = pBN->number;
    /* The image always has the layout of a state built by qelsBigNumInit, wherever this
     * state's arrays lie. */
    uint32_t hdr[IMG_WORDS] = {pBN->id, (uint32_t)pBN->sign, (uint32_t)pBN->size, (uint32_t)room,
                               (uint32_t)numberOffset(), (uint32_t)bufferOffset(room)};
    memcpy(img, hdr, sizeof hdr);
    memmove(img + numberOffset(), number, 4 * (size_t)room);
    /* The scratch words have no meaning and may hold copies of secret operands. */
    memset(img + bufferOffset(room), 0, 4 * (size_t)room);
}

QelStatusCode cpCheckBigNumImage(const uint8_t* pImage, int room, cpBigNumImage* pView)
{
    uint32_t hdr[IMG_WORDS];
    memcpy(hdr, pImage, sizeof hdr);
    int32_t size = (int32_t)hdr[IMG_SIZE];
    /* Every field comes from caller bytes: accept only the layout this library writes for a
     * state of the destination's room, with a sign of the two and a normalised size. */
    if (hdr[IMG_ID] != BN_ID || room < 1 || room > BN_MAXLEN || (int32_t)hdr[IMG_ROOM] != room ||
        size < 1 || size > room || (int32_t)hdr[IMG_NUMBER] != numberOffset() ||
        (int32_t)hdr[IMG_BUFFER] != bufferOffset(room) ||
        (hdr[IMG_SIGN] != (uint32_t)qelBigNumNegative && hdr[IMG_SIGN] != (uint32_t)qelBigNumPositive))
        return qelStsContextMatchErr;
    const uint8_t* number = pImage + numberOffset();
    if (size > 1 && cpLoad32(number + 4 * (size_t)(size - 1)) == 0)
        return qelStsContextMatchErr;
    if (pView) {
        pView->sign = (QelsBigNumSGN)hdr[IMG_SIGN];
        pView->size = size;
        pView->number = number;
    }
    return qelStsNoErr;
}

QelStatusCode cpUnpackBigNumCtx(const uint8_t* pImage, _cpBigNum* pBN, int room)
{
    cpBigNumImage view;
    if (cpCheckBigNumImage(pImage, room, &view) != qelStsNoErr)
        return qelStsContextMatchErr;
    uint8_t* base = (uint8_t*)pBN;
    pBN->sign = view.sign;
    pBN->size = view.size;
    pBN->room = room;
    pBN->number = (uint32_t*)(base + numberOffset());
    pBN->buffer = (uint32_t*)(base + bufferOffset(room));
    memmove(pBN->number, view.number, 4 * (size_t)room);
    memmove(pBN->buffer, pImage + bufferOffset(room), 4 * (size_t)room);
    pBN->number[room] = 0; /* the extra words are not in the image */
    pBN->buffer[room] = 0;
    pBN->id = BN_ID;
    return qelStsNoErr;
}
