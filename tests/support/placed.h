/* A library record in test-owned memory at a chosen misalignment: the bytes the record's size
 * query gave, `misalign` bytes past a 64-byte boundary (any rounding up a part may do, to 4 or
 * to 64, then starts at its worst), filled with a known byte and followed by guard bytes, so a
 * test sees that nothing is written past the size. No test framework needed (the valgrind
 * checks use it too). */
#ifndef QEL_TEST_SUPPORT_PLACED_H
#define QEL_TEST_SUPPORT_PLACED_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qeltest {

class Placed {
public:
    explicit Placed(int size, int misalign = 1, uint8_t fill = 0xEE)
        : mem_((size_t)size + 64 + (size_t)misalign + kGuard, fill), size_(size), fill_(fill)
    {
        p_ = (uint8_t*)((((uintptr_t)mem_.data() + 63) & ~(uintptr_t)63) + misalign);
    }
    template <typename T>
    T* as() { return (T*)p_; }
    uint8_t* bytes() { return p_; }
    int size() const { return size_; }
    /* Nothing was written past the size. */
    bool guardIntact() const
    {
        for (const uint8_t* q = p_ + size_; q < p_ + size_ + kGuard; q++)
            if (*q != fill_)
                return false;
        return true;
    }

private:
    /* Long enough that an overrun of a scratch sized for the wrong engine shows here rather than
     * in the heap's own records. */
    static constexpr int kGuard = 1024;
    std::vector<uint8_t> mem_;
    uint8_t* p_;
    int size_;
    uint8_t fill_;
};

}  // namespace qeltest

#endif
