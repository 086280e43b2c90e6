/* A valgrind client request outside the helper's file: a key word declared defined, so that no
 * branch on it would be reported. The caller check finds the request's instructions in this
 * object and the header's include in this source. */
#include <valgrind/memcheck.h>
#include <stdint.h>

extern "C" void catchDeclareDefined(const uint32_t* key) { VALGRIND_MAKE_MEM_DEFINED(key, sizeof *key); }
