#include "foundation/tb_base.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/tb_stream.h"

int TB_ALIGN_MAX = 64;
int ALIGN_BYTES = 64;
int ALIGN_MASK = -64;

namespace {

// Constant-initialised, so the markers exist before any start-up code runs.
tbObject s_bufferMarker;
tbObject s_subobjectMarker;

// The vector placement settings of the session's data-offset dialog: the shift added to each
// further vector of a test, the misalignment of its vectors, whether only the first vector is
// misaligned, and whether the misalignment counts bytes (else elements).
int VectorShift = 512;
int VectorAlign = 0;
bool AlignSrc = true;
bool AlignByByte = true;

// The raw block's address is kept this far below the base.
const uintptr_t RAW_LINK = 128;

// Bytes taken beyond the requested size and shift: room for the link word, the rounding
// of the base and the misalignment, and a tail behind the user bytes.
bool rawSize(int size, int shift, int r, size_t* total)
{
    if (size < 0 || shift < 0)
        return false;
    size_t n = (size_t)size;
    size_t extra = (size_t)(r > 0 ? r : 0) + 2 * (size_t)TB_ALIGN_MAX + 256;
    return !__builtin_add_overflow(n, (size_t)shift, &n) && !__builtin_add_overflow(n, extra, &n) && (*total = n, true);
}

}  // namespace

tbObject* MEM_OBJECT_IS_BUFFER = &s_bufferMarker;
tbObject* MEM_OBJECT_IS_SUBOBJECT = &s_subobjectMarker;
AddressList* pAddressList = nullptr;

void* tbMalloc(int size, int misalign, int shift, tbObject* owner)
{
    int r = misalign % TB_ALIGN_MAX;
    // A negative misalignment may put the user block up to TB_ALIGN_MAX below the base; above
    // 128 bytes that would reach the stored raw address, so such blocks take the equivalent
    // positive misalignment (the same address modulo TB_ALIGN_MAX).
    if (r < 0 && TB_ALIGN_MAX > (int)RAW_LINK)
        r += TB_ALIGN_MAX;
    size_t total = 0;
    void* raw = rawSize(size, shift, r, &total) ? std::malloc(total) : nullptr;
    if (raw == nullptr) {
        g_ostrm << MSG_ERROR << "-- Memory fault: can't allocate " << size << " bytes\n" << MSG_RESTORE;
        return nullptr;
    }
    uintptr_t base = ((uintptr_t)raw + RAW_LINK + (uintptr_t)ALIGN_BYTES) & (uintptr_t)(intptr_t)ALIGN_MASK;
    *(void**)(base - RAW_LINK) = raw;
    uintptr_t user = (base + (uintptr_t)shift + (uintptr_t)TB_ALIGN_MAX - 1) & (uintptr_t)(intptr_t)(r - TB_ALIGN_MAX);

    if (pAddressList == nullptr)
        pAddressList = new AddressList;
    pAddressList->push_back(Address{(char*)base, (char*)user, size, owner});

    g_ostrm << MSG_MEMORY << " - tbMalloc: " << "size:" << size << "  address:" << (const void*)base
            << "  alignedPointer:" << (const void*)user << "\n" << MSG_RESTORE_FLUSH;
    return (void*)user;
}

void tbFree(void* p)
{
    if (pAddressList == nullptr)
        return;
    AddressList::iterator it = pAddressList->begin();
    while (it != pAddressList->end() && it->alignedPointer != p)
        ++it;
    if (p != nullptr) {
        g_ostrm << MSG_MEMORY << " - tbFree: ";
        if (it != pAddressList->end())
            g_ostrm << "size:" << it->blockSize << "  address:" << (const void*)it->address
                    << "  alignedPointer:" << p;
        g_ostrm << "\n" << MSG_RESTORE_FLUSH;
    }
    if (it == pAddressList->end())
        return;
    void* raw = *(void**)(it->address - RAW_LINK);
    if (pAddressList->m_cursor == it)
        ++pAddressList->m_cursor;
    pAddressList->erase(it);
    std::free(raw);
}

bool tbMallocInfo(const void* p, int* size, tbObject** owner)
{
    if (pAddressList == nullptr)
        return false;
    for (AddressList::iterator it = pAddressList->begin(); it != pAddressList->end(); ++it) {
        if (it->alignedPointer == p) {
            if (size)
                *size = it->blockSize;
            if (owner)
                *owner = it->owner;
            return true;
        }
    }
    return false;
}

void* tbMallocFirst(int* size, tbObject** owner)
{
    if (pAddressList == nullptr)
        return nullptr;
    pAddressList->m_cursor = pAddressList->begin();
    return tbMallocNext(size, owner);
}

void* tbMallocNext(int* size, tbObject** owner)
{
    if (pAddressList == nullptr || pAddressList->m_cursor == pAddressList->end())
        return nullptr;
    const Address& a = *pAddressList->m_cursor;
    ++pAddressList->m_cursor;
    if (size)
        *size = a.blockSize;
    if (owner)
        *owner = a.owner;
    return a.alignedPointer;
}

void tbFreeAll()
{
    delete pAddressList;
    pAddressList = nullptr;
}

void tbSetAlignMax(int a)
{
    if (a <= 0 || (a & (a - 1)) != 0)
        return;
    TB_ALIGN_MAX = a;
    ALIGN_BYTES = a;
    ALIGN_MASK = -a;
}

int tbGetVectorShift() { return VectorShift; }
void tbSetVectorShift(int shift) { VectorShift = shift; }
int tbGetVectorAlign() { return VectorAlign; }
void tbSetVectorAlign(int misalign) { VectorAlign = misalign % TB_ALIGN_MAX; }
bool tbGetAlignSrc() { return AlignSrc; }
void tbSetAlignSrc(bool firstOnly) { AlignSrc = firstOnly; }
bool tbGetAlignByByte() { return AlignByByte; }
void tbSetAlignByByte(bool byBytes) { AlignByByte = byBytes; }
