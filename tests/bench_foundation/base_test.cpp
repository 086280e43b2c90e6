/*
 * Tests the aligned allocator through the addresses it returns, its registry of live blocks and
 * its messages. A block's base is looked up in the global pAddressList, and the raw address is
 * read from below that base. Registry, alignment settings and console stream are shared by the
 * whole process, so each test frees its blocks and restores what it changed; the expected numbers
 * assume an alignment of 64 at the start.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "capture.h"
#include "foundation/tb_base.h"

namespace {

uintptr_t addr(const void* p)
{
    return (uintptr_t)p;
}

// The base recorded for a live block.
char* baseOf(void* p)
{
    // Searches by the exact user pointer. The registry must exist, so this cannot be called
    // between tbFreeAll and the next allocation.
    for (auto it = pAddressList->begin(); it != pAddressList->end(); ++it)
        if (it->alignedPointer == p)
            return it->address;
    return nullptr;
}

// Adds nothing to tbObject; the registry test needs only its address as an owner.
class Owner : public tbObject {};

}  // namespace

TEST(TbMalloc, AlignmentMisalignmentAndShift)
{
    // The misalignment counts modulo 64 while the shift is added in full: {67, 0} lands at base +
    // 3 and {63, 64} at base + 127.
    struct { int misalign; int shift; } cases[] = {{0, 0}, {3, 0}, {67, 0}, {0, 512}, {5, 512}, {63, 64}};
    for (auto& c : cases) {
        char* p = (char*)tbMalloc(100, c.misalign, c.shift, nullptr);
        ASSERT_NE(p, nullptr);
        char* base = baseOf(p);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(addr(base) % 64, 0u);
        EXPECT_EQ(p, base + c.shift + c.misalign % 64) << c.misalign << "/" << c.shift;
        // The raw block's address sits 128 bytes below the base, at most 192 below it.
        char* raw = *(char**)(base - 128);
        EXPECT_GE(base - raw, 128);
        EXPECT_LE(base - raw, 192);
        std::memset(p, 0xA5, 100);  // the whole user block is writable (ASan checks)
        tbFree(p);
        EXPECT_FALSE(tbMallocInfo(p, nullptr, nullptr));
    }
}

TEST(TbMalloc, NegativeMisalignment)
{
    for (int i = 0; i < 8; ++i) {
        char* p = (char*)tbMalloc(40, -6, 0, nullptr);
        ASSERT_NE(p, nullptr);
        char* base = baseOf(p);
        // Offsets -6 and 58 are equal modulo 64. With a base on a 128-byte boundary the upper one
        // is expected; otherwise the block starts 6 bytes below the base, inside the gap above the
        // stored raw address.
        if (addr(base) % 128 == 0)
            EXPECT_EQ(p, base + 58);
        else
            EXPECT_EQ(p, base - 6);
        std::memset(p, 0, 40);
        tbFree(p);
    }
}

TEST(TbMalloc, RegistryRecordsOwnersInAllocationOrder)
{
    ConsoleCapture console(0);  // keep the memory messages quiet
    Owner owner;
    void* a = tbMalloc(10, 0, 0, &owner);
    void* b = tbMalloc(20, 1, 0, MEM_OBJECT_IS_BUFFER);
    int* c = nullptr;
    // This form also stores the result in c. EXPECT_EQ binds its operands by reference, so c is
    // compared as it stands after the call. The 30 is in bytes, not ints, as the walk below shows.
    EXPECT_EQ(tbMalloc(c, 30, 0, 0), c);
    ASSERT_NE(c, nullptr);

    int size = 0;
    tbObject* who = nullptr;
    EXPECT_TRUE(tbMallocInfo(b, &size, &who));
    EXPECT_EQ(size, 20);
    EXPECT_EQ(who, MEM_OBJECT_IS_BUFFER);
    EXPECT_TRUE(tbMallocInfo(a, nullptr, nullptr));
    // Only the exact start of a user block is found, not an address inside it.
    EXPECT_FALSE(tbMallocInfo((char*)a + 1, &size, &who));

    EXPECT_EQ(tbMallocFirst(&size, &who), a);
    EXPECT_EQ(who, &owner);
    EXPECT_EQ(tbMallocNext(&size, &who), b);
    tbFree(b);  // freeing the block just returned keeps the walk going
    EXPECT_EQ(tbMallocNext(&size, &who), c);
    EXPECT_EQ(size, 30);
    EXPECT_EQ(who, nullptr);
    EXPECT_EQ(tbMallocNext(&size, &who), nullptr);
    // A finished walk stays finished, and both output pointers may be null.
    EXPECT_EQ(tbMallocNext(nullptr, nullptr), nullptr);

    // Freeing the block under the cursor moves the cursor on.
    EXPECT_EQ(tbMallocFirst(nullptr, nullptr), a);
    // With b already gone, c is the block the cursor stands on, so removing it leaves the walk at
    // its end.
    tbFree(c);
    EXPECT_EQ(tbMallocNext(nullptr, nullptr), nullptr);
    tbFree(a);
    EXPECT_EQ(tbMallocFirst(nullptr, nullptr), nullptr);
    EXPECT_NE(MEM_OBJECT_IS_BUFFER, MEM_OBJECT_IS_SUBOBJECT);
    // The two owner markers are real objects: code that calls through an owner pointer needs no
    // special case for them.
    EXPECT_EQ(MEM_OBJECT_IS_BUFFER->objectSize(), 0);
    EXPECT_FALSE(MEM_OBJECT_IS_SUBOBJECT->reserveCopy());
}

TEST(TbMalloc, MessagesAtTheMemoryLevel)
{
    ConsoleCapture console(0x27);
    char* p = (char*)tbMalloc(100, 3, 0, nullptr);
    char* base = baseOf(p);
    int notLive = 0;
    // Neither pointer is a live block; together these two calls account for the single bare tbFree
    // line in the expected text.
    tbFree(&notLive);
    tbFree(nullptr);
    tbFree(p);
    tbString expected("");
    expected << " - tbMalloc: size:100  address:" << (const void*)base << "  alignedPointer:" << (const void*)p
             << "\n - tbFree: \n - tbFree: size:100  address:" << (const void*)base
             << "  alignedPointer:" << (const void*)p << "\n";
    EXPECT_EQ(console.text(), expected.c_str());
}

TEST(TbMalloc, ImpossibleSizesFailWithAMemoryFault)
{
    ConsoleCapture console(MSG_ERROR);
    EXPECT_EQ(tbMalloc(-1, 0, 0, nullptr), nullptr);
    // A shift of -64 makes the total negative although the size is valid; the message still quotes
    // the requested 16.
    EXPECT_EQ(tbMalloc(16, 0, -64, nullptr), nullptr);
#if defined(__i386__)
    // Size and shift together exceed the address space.
    EXPECT_EQ(tbMalloc(INT_MAX, 0, INT_MAX, nullptr), nullptr);
    EXPECT_EQ(console.text(), "-- Memory fault: can't allocate -1 bytes\n"
                              "-- Memory fault: can't allocate 16 bytes\n"
                              "-- Memory fault: can't allocate 2147483647 bytes\n");
#else
    EXPECT_EQ(console.text(), "-- Memory fault: can't allocate -1 bytes\n"
                              "-- Memory fault: can't allocate 16 bytes\n");
#endif
    // Reporting the faults must leave the stream back at its usual message level.
    EXPECT_EQ(g_ostrm.m_msgLevel, MSG_PERF);
}

TEST(TbMalloc, FreeAllDropsTheRegistryOnly)
{
    char* p = (char*)tbMalloc(64, 0, 0, nullptr);
    // Has to be read before tbFreeAll, since baseOf needs the registry. It is then the only way
    // left to release the block.
    char* raw = *(char**)(baseOf(p) - 128);
    tbFreeAll();
    EXPECT_EQ(pAddressList, nullptr);
    EXPECT_EQ(tbMallocFirst(nullptr, nullptr), nullptr);
    EXPECT_FALSE(tbMallocInfo(p, nullptr, nullptr));
    tbFree(p);  // no registry: nothing happens
    p[63] = 1;  // still allocated
    std::free(raw);
    void* q = tbMalloc(8, 0, 0, nullptr);  // a new registry
    EXPECT_NE(pAddressList, nullptr);
    tbFree(q);
}

TEST(TbMalloc, Settings)
{
    EXPECT_EQ(tbGetVectorShift(), 512);
    EXPECT_EQ(tbGetVectorAlign(), 0);
    EXPECT_TRUE(tbGetAlignSrc());
    EXPECT_TRUE(tbGetAlignByByte());
    tbSetVectorAlign(70);
    // The remainder keeps its sign: 70 becomes 6 and -70 becomes -6.
    EXPECT_EQ(tbGetVectorAlign(), 6);
    tbSetVectorAlign(-70);
    EXPECT_EQ(tbGetVectorAlign(), -6);
    tbSetVectorAlign(0);

    tbSetAlignMax(48);  // not a power of two: ignored
    EXPECT_EQ(TB_ALIGN_MAX, 64);
    tbSetAlignMax(256);
    EXPECT_EQ(ALIGN_MASK, -256);
    char* p = (char*)tbMalloc(10, 300, 0, nullptr);
    // 300 modulo the new alignment of 256 is 44.
    EXPECT_EQ(addr(p) % 256, 44u);
    tbFree(p);
    // Large alignments: a negative misalignment gives the same address modulo the alignment,
    // and the user block never reaches down to the stored raw address.
    tbSetAlignMax(4096);
    for (int misalign : {-4095, -128, -1, 4095}) {
        p = (char*)tbMalloc(5000, misalign, 0, nullptr);
        ASSERT_NE(p, nullptr);
        char* base = baseOf(p);
        // The remainder of a negative number is negative, so 4096 is added and the remainder taken
        // again: -4095 gives 1 and -128 gives 3968.
        EXPECT_EQ(addr(p) % 4096, (uintptr_t)((misalign % 4096 + 4096) % 4096)) << misalign;
        // The raw address occupies the first bytes from base - 128. For -128 the place below the
        // base would be exactly there, so the block has to lie above the base.
        EXPECT_GE(p, base - 128 + (int)sizeof(void*)) << misalign;
        std::memset(p, 0, 5000);
        tbFree(p);
    }
    // The other tests count on 64, so the setting must not stay at 4096.
    tbSetAlignMax(64);
    EXPECT_EQ(ALIGN_BYTES, 64);
}
