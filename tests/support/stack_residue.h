/* Searching the stack for what a call left behind.
 *
 * The frames of a call made from a test function lie below the test's own frame; a later call
 * from the same function gets its frame at the same place. clearStack zeros that area before
 * the call under test, and leftOnStack, called right after it, searches its own uninitialised
 * array, which covers what the call's frames held, for pieces of a secret.
 *
 * Under ASan, stack frames are instrumented and may move to the fake stack, and a library
 * built without optimisation leaves its temporaries in its frames, so the search means
 * something only in uninstrumented, optimised builds: QEL_RESIDUE_TEST disables those tests in
 * the others. */
#ifndef QEL_TEST_SUPPORT_STACK_RESIDUE_H
#define QEL_TEST_SUPPORT_STACK_RESIDUE_H

#include <gtest/gtest.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qeltest {

/* The depth of the area searched: the deepest call of the tests (an RSA decryption) stays well
 * within it. */
enum { kResidueArea = 65536 };

__attribute__((noinline)) inline void clearStack()
{
    volatile uint8_t area[kResidueArea];
    for (size_t i = 0; i < sizeof area; i++)
        area[i] = 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
/* Whether 8 consecutive bytes of `secret`, in its own byte order or reversed (as a number's
 * words or a big-endian load hold it), lie on the stack. */
__attribute__((noinline)) inline bool leftOnStack(const std::vector<uint8_t>& secret)
{
    volatile uint8_t area[kResidueArea];
    const std::vector<uint8_t> reversed(secret.rbegin(), secret.rend());
    for (const std::vector<uint8_t>* s : {&secret, &reversed})
        for (size_t b = 0; b + 8 <= s->size(); b++)
            for (size_t i = 0; i + 8 <= sizeof area; i++) {
                size_t j = 0;
                while (j < 8 && area[i + j] == (*s)[b + j])
                    j++;
                if (j == 8)
                    return true;
            }
    return false;
}
#pragma GCC diagnostic pop

}  // namespace qeltest

#if defined(__SANITIZE_ADDRESS__) || defined(QEL_UNOPTIMISED_LIBRARY)
#define QEL_RESIDUE_TEST(suite, name) TEST(suite, DISABLED_##name)
#else
#define QEL_RESIDUE_TEST(suite, name) TEST(suite, name)
#endif

#endif
