/* A listed caller, and a function named like it with a suffix that is not one the compiler adds
 * (listed.suffix): only the first may call the helper. */
#include "frame/constant_time.h"

extern "C" uint32_t catchListed(uint32_t v) { return cpCtDeclassify32(v) + 1; }

extern "C" uint32_t catchSuffixed(uint32_t v) __asm__("catchListed.suffix");
extern "C" uint32_t catchSuffixed(uint32_t v) { return cpCtDeclassify32(v ^ 1) + 2; }
