// Test buffers at controlled addresses: aligned to TB_ALIGN_MAX bytes, misaligned by a chosen
// number of bytes, or shifted by whole granules. Every live block is recorded, with its owner,
// in allocation order; the registry is also the list of all test data.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

extern int TB_ALIGN_MAX;  // alignment of block bases, modulus of misalignments (64)
extern int ALIGN_BYTES;   // TB_ALIGN_MAX
extern int ALIGN_MASK;    // -TB_ALIGN_MAX: clears the low bits

// Base of objects that own blocks (the test vectors).
class tbObject {
public:
    virtual int objectSize() const { return 0; }
    virtual tbString objectInfo() const { return tbString(""); }
    virtual bool reserveCopy() { return false; }
    virtual bool setReservedCopy() { return false; }
    virtual void deleteReservedCopy() {}
};

// Owner markers: a test buffer without an owning object, and a block that is part of
// another object.
extern tbObject* MEM_OBJECT_IS_BUFFER;
extern tbObject* MEM_OBJECT_IS_SUBOBJECT;

struct Address {
    char* address;         // the block's base
    char* alignedPointer;  // the pointer handed out
    int blockSize;         // the requested size
    tbObject* owner;
};

class AddressList : public tbList<Address> {
public:
    AddressList() : m_cursor(end()) {}
    iterator m_cursor;  // the block that tbMallocNext returns
};

extern AddressList* pAddressList;

// The user pointer of a block of `size` bytes whose address is `misalign` modulo
// TB_ALIGN_MAX above an aligned base plus `shift`; null (and a memory-fault message) when
// the block cannot be had: the allocator fails, or size or shift is negative or too large.
void* tbMalloc(int size, int misalign, int shift, tbObject* owner);

template <class T>
T* tbMalloc(T*& out, int size, int misalign, int shift)
{
    out = static_cast<T*>(tbMalloc(size, misalign, shift, nullptr));
    return out;
}

void tbFree(void* p);
bool tbMallocInfo(const void* p, int* size, tbObject** owner);
void* tbMallocFirst(int* size, tbObject** owner);
void* tbMallocNext(int* size, tbObject** owner);
void tbFreeAll();
void tbSetAlignMax(int a);

// Placement of a test's vectors, set by the session's data-offset dialog.
int tbGetVectorShift();
void tbSetVectorShift(int shift);
int tbGetVectorAlign();
void tbSetVectorAlign(int misalign);
bool tbGetAlignSrc();
void tbSetAlignSrc(bool firstOnly);
bool tbGetAlignByByte();
void tbSetAlignByByte(bool byBytes);
