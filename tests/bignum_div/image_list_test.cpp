/* Packed images, scratch lists and the constant states. */
#include <cstring>
#include "support/big_numbers.h"

using namespace bntest;

namespace {
std::vector<uint32_t> imageWords(const uint8_t* p, int n)
{
    std::vector<uint32_t> w(n);
    memcpy(w.data(), p, 4 * n);
    return w;
}
}  // namespace

TEST(BigNumImage, PackAndUnpack)
{
    BigNum x(3, "-5");
    x.st()->buffer[0] = 0xDEADBEEFu; /* scratch content must not reach the image */
    int bytes = 0;
    qelsBigNumGetSize(3, &bytes);
    std::vector<uint8_t> image(bytes + 8, 0xEE);
    uint8_t* img = image.data() + (4 - (uintptr_t)image.data() % 4) % 4 + 1; /* rounded up by pack */
    cpPackBigNumCtx(x.st(), img);
    uint8_t* at = cpAlignPtr<uint8_t>(img, 4);
    const int H0 = (int)sizeof(_cpBigNum);
    auto hdr = imageWords(at, 6);
    EXPECT_EQ(hdr, (std::vector<uint32_t>{0x4249474Eu, 0, 1, 3, (uint32_t)H0, (uint32_t)(H0 + 16)}));
#if defined(__i386__)
    EXPECT_EQ(hdr[4], 24u);
    EXPECT_EQ(hdr[5], 40u);
#endif
    EXPECT_EQ(imageWords(at + H0, 3), (std::vector<uint32_t>{5, 0, 0}));
    EXPECT_EQ(imageWords(at + H0 + 16, 3), (std::vector<uint32_t>{0, 0, 0}));

    /* unpacked elsewhere: arrays at the implied offsets, the value equal */
    std::vector<uint32_t> mem(bytes / 4 + 2, 0x77777777u);
    _cpBigNum* y = (_cpBigNum*)mem.data();
    ASSERT_EQ(cpUnpackBigNumCtx(at, y, 3), qelStsNoErr);
    uint32_t* number = y->number;
    uint32_t* buffer = y->buffer;
    EXPECT_EQ((uint8_t*)number, (uint8_t*)y + H0);
    EXPECT_EQ((uint8_t*)buffer, (uint8_t*)y + H0 + 16);
    uint32_t cmp = 9;
    EXPECT_EQ(qelsCmp_BN(y, x.ptr(), &cmp), qelStsNoErr);
    EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);

    /* a full room is packed, not just the words in use */
    BigNum big(512, "1");
    big.st()->number[511] = 0xABCDu; /* a word above size */
    qelsBigNumGetSize(512, &bytes);
    std::vector<uint32_t> img2(bytes / 4 + 1);
    cpPackBigNumCtx(big.st(), (uint8_t*)img2.data());
    EXPECT_EQ(img2[H0 / 4 + 511], 0xABCDu);
}

TEST(BigNumImage, UnpackRefusesForeignImages)
{
    BigNum x(3, "123456789");
    int bytes = 0;
    qelsBigNumGetSize(3, &bytes);
    std::vector<uint32_t> good(bytes / 4 + 1);
    cpPackBigNumCtx(x.st(), (uint8_t*)good.data());
    const uint32_t H0 = sizeof(_cpBigNum);
    struct { int word; uint32_t value; } bad[] = {
        {0, 0x4249474Fu},          /* id */
        {3, 0}, {3, 513},          /* room outside 1..512 */
        {3, 4},                    /* room that does not match the offsets */
        {2, 0}, {2, 4},            /* size outside 1..room */
        {2, 3},                    /* size above a zero top word */
        {4, H0 + 4}, {4, 0xFFFFFF00u}, /* number offset */
        {5, H0}, {5, 0x7FFFFFF0u}, /* buffer offset */
    };
    for (auto& b : bad) {
        std::vector<uint32_t> img = good;
        img[b.word] = b.value;
        std::vector<uint32_t> out(bytes / 4 + 1, 0x77777777u);
        EXPECT_EQ(cpUnpackBigNumCtx((uint8_t*)img.data(), (_cpBigNum*)out.data(), 3), qelStsContextMatchErr)
            << "word " << b.word << " = " << b.value;
        EXPECT_EQ(out, std::vector<uint32_t>(bytes / 4 + 1, 0x77777777u)) << "nothing written";
    }
    /* the destination's room must be the image's */
    for (int room : {2, 4, 0, 513}) {
        std::vector<uint32_t> out(bytes / 4 + 1, 0x77777777u);
        EXPECT_EQ(cpUnpackBigNumCtx((uint8_t*)good.data(), (_cpBigNum*)out.data(), room), qelStsContextMatchErr)
            << "room " << room;
        EXPECT_EQ(out, std::vector<uint32_t>(bytes / 4 + 1, 0x77777777u)) << "nothing written";
    }
    /* a room-512 image offered to the memory of a room-8 state */
    BigNum big(512, "1");
    int bigBytes = 0, smallBytes = 0;
    qelsBigNumGetSize(512, &bigBytes);
    qelsBigNumGetSize(8, &smallBytes);
    std::vector<uint32_t> img(bigBytes / 4 + 1);
    cpPackBigNumCtx(big.st(), (uint8_t*)img.data());
    std::vector<uint8_t> small(smallBytes, 0x77);
    EXPECT_EQ(cpUnpackBigNumCtx((uint8_t*)img.data(), (_cpBigNum*)small.data(), 8), qelStsContextMatchErr);
    EXPECT_EQ(small, std::vector<uint8_t>(smallBytes, 0x77));
}

TEST(BigNumImage, WordsAboveTheSizeRoundTrip)
{
    /* they carry no value and operations may leave them set (A + (-A) writes word 0 only) */
    BigNum a(3, "-123456789abcdef0"), na(3, "123456789abcdef0"), r(3, "111111112222222233333333");
    ASSERT_EQ(qelsAdd_BN(a.ptr(), na.ptr(), r.ptr()), qelStsNoErr);
    int bytes = 0;
    qelsBigNumGetSize(3, &bytes);
    std::vector<uint32_t> img(bytes / 4 + 1), out(bytes / 4 + 1);
    cpPackBigNumCtx(r.st(), (uint8_t*)img.data());
    ASSERT_EQ(cpUnpackBigNumCtx((uint8_t*)img.data(), (_cpBigNum*)out.data(), 3), qelStsNoErr);
    _cpBigNum* u = (_cpBigNum*)out.data();
    EXPECT_EQ(H(u->number, 3), H(r.st()->number, 3));
    EXPECT_EQ(u->size, 1);
}

TEST(BigNumList, CarveAndPop)
{
    const int bits = 1025, count = 8;
    int item = 0;
    qelsBigNumGetSize(33, &item);
    item += 2 * (int)sizeof(void*);
    int total = cpBigNumListGetSize(bits, count);
    EXPECT_EQ(total, count * item + 3);
#if defined(__i386__)
    EXPECT_EQ(total, 2459);
    EXPECT_EQ(item, 307);
#endif
    std::vector<uint8_t> mem(total + 1, 0xEE);
    uint8_t* m = mem.data() + 1; /* items need not be aligned */
    BigNumList* head = cpBigNumListInit(bits, count, m);
    EXPECT_EQ((uint8_t*)head, m);
    BigNumList* cursor = head;
    for (int k = 0; k < count; k++) {
        _cpBigNum* s = cpBigNumListGet(&cursor);
        ASSERT_NE(s, nullptr);
        uint8_t* at = m + k * item;
        EXPECT_EQ((uint8_t*)s, cpAlignPtr<uint8_t>(at, 4) + 2 * sizeof(void*));
        EXPECT_EQ(s->room, 33);
        uint32_t cmp = 9;
        EXPECT_EQ(qelsCmpZero_BN(s, &cmp), qelStsNoErr);
        EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);
        /* each state is usable and stays inside its item */
        Words w(33, 0xFFFFFFFFu);
        EXPECT_EQ(qelsSet_BN(qelBigNumPositive, 33, w.data(), s), qelStsNoErr);
    }
    EXPECT_EQ(cpBigNumListGet(&cursor), nullptr);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(mem[0], 0xEE);
    EXPECT_EQ(cpBigNumListInit(bits, 0, m), nullptr);
    /* the chain from the head is still whole */
    cursor = head;
    int n = 0;
    while (cpBigNumListGet(&cursor))
        n++;
    EXPECT_EQ(n, count);
}

TEST(BigNumConstants, OneTwoThree)
{
    const _cpBigNum* c[3] = {cpBN_OneRef(), cpBN_TwoRef(), cpBN_ThreeRef()};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(c[i], i == 0 ? cpBN_OneRef() : i == 1 ? cpBN_TwoRef() : cpBN_ThreeRef());
        BigNum v(1);
        uint32_t w = i + 1, cmp = 9;
        qelsSet_BN(qelBigNumPositive, 1, &w, v.ptr());
        EXPECT_EQ(qelsCmp_BN(c[i], v.ptr(), &cmp), qelStsNoErr);
        EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);
        const uint32_t* number = c[i]->number;
        EXPECT_EQ((const uint8_t*)number, (const uint8_t*)c[i] + sizeof(_cpBigNum));
    }
    /* usable as operands */
    BigNum r(2);
    EXPECT_EQ(qelsMul_BN(cpBN_TwoRef(), cpBN_ThreeRef(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000006");
}
