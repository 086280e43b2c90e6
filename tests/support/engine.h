/* A modular engine in test-owned memory: laid out by gsModEngineLayout for `bits` bits with
 * `pool` elements of modLen + extraWords words (the additive methods of a field need one more
 * word) and `extraArrays` numbers after R^2, then given a modulus when one is set. The memory
 * is filled with a known word, so a test sees what the library left alone. No test framework
 * needed (the valgrind checks use it too). */
#ifndef QEL_TEST_SUPPORT_ENGINE_H
#define QEL_TEST_SUPPORT_ENGINE_H

#include <cstdint>
#include <vector>
#include "modular/mod_engine.h"

namespace qeltest {

class EngineMemory {
public:
    EngineMemory(int bits, int pool, const gsModMethod* method, int extraWords = 0, int extraArrays = 0)
    {
        const int n = (bits + 31) / 32;
        const int bytes = gsModEngineLayoutSize(bits, n + extraWords, pool, extraArrays);
        mem_.assign((size_t)bytes / 4 + 1, kFill);
        e_ = (gsModEngine*)mem_.data();
        gsModEngineLayout(e_, bits, n + extraWords, pool, extraArrays, method);
    }
    /* The same, set with the modulus m (ceil(bits/32) words); status() tells how that went. */
    EngineMemory(const uint32_t* m, int bits, int pool, const gsModMethod* method, int extraWords = 0)
        : EngineMemory(bits, pool, method, extraWords)
    {
        status_ = gsModEngineSetModulus(e_, m);
    }
    gsModEngine* get() { return e_; }
    gsModEngine* operator->() { return e_; }
    int n() const { return e_->modLen; }
    QelStatusCode status() const { return status_; }
    /* Bytes from the engine's start that the library may use. */
    size_t bytes() const { return 4 * (mem_.size() - 1); }
    static constexpr uint32_t kFill = 0xEEEEEEEEu;

private:
    std::vector<uint32_t> mem_;
    gsModEngine* e_;
    QelStatusCode status_ = qelStsNoErr;
};

}  // namespace qeltest

#endif
