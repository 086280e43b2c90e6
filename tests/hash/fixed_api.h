/* The seven fixed-algorithm hash interfaces behind one table, so that a test runs over all of
 * them. Contexts are passed as plain memory. */
#ifndef QEL_TEST_HASH_FIXED_API_H
#define QEL_TEST_HASH_FIXED_API_H

#include <cstdint>
#include <string>
#include "qelcp.h"

/* Gives tests one uniform view of seven hash interfaces whose context types differ. The macro
   builds a row of sizes and captureless lambdas that cast a void pointer back to the algorithm's
   context type, and fixedApis hands out the static array of rows. A test loops over that array or
   picks a row by name, then calls through the function pointers. The casts are unchecked at
   compile time, so a context given to the wrong row is noticed only by the id check inside the
   called function. */
struct FixedApi {
    const char* name;
    int digestBytes;
    int blockBytes;
    /* Bytes written by Pack: an 8-byte head, the counter, the block buffer and the hash value. For
       SHA256 that is 8 + 8 + 64 + 32 = 112, for SHA512 8 + 16 + 128 + 64 = 216. */
    int imageBytes;
    /* Kept in the first four bytes of the record. SHA224 shares its value with SHA256, and SHA384
       with SHA512, so it does not identify a single row. */
    uint32_t id;
    const char* shortFile; /* NIST or reference vector files */
    const char* longFile;
    QelStatusCode (*getSize)(int*);
    QelStatusCode (*init)(void*);
    QelStatusCode (*update)(const uint8_t*, int, void*);
    QelStatusCode (*final)(uint8_t*, void*);
    QelStatusCode (*getTag)(uint8_t*, int, const void*);
    QelStatusCode (*digest)(const uint8_t*, int, uint8_t*);
    QelStatusCode (*pack)(const void*, uint8_t*);
    QelStatusCode (*unpack)(const uint8_t*, void*);
    QelStatusCode (*duplicate)(const void*, void*);
};

/* The initialisers are positional and must stay in the field order of FixedApi. ALG is both turned
   into the name string and pasted into the function names, so its spelling must match the exports. */
#define QEL_TEST_FIXED_API(ALG, CTX, D, B, IMG, ID, SHORTF, LONGF)                                       \
    FixedApi                                                                                             \
    {                                                                                                    \
        #ALG, D, B, IMG, ID, SHORTF, LONGF, [](int* s) { return qels##ALG##GetSize(s); },                \
            [](void* st) { return qels##ALG##Init((CTX*)st); },                                          \
            [](const uint8_t* m, int n, void* st) { return qels##ALG##Update(m, n, (CTX*)st); },         \
            [](uint8_t* d, void* st) { return qels##ALG##Final(d, (CTX*)st); },                          \
            [](uint8_t* t, int n, const void* st) { return qels##ALG##GetTag(t, n, (const CTX*)st); },   \
            [](const uint8_t* m, int n, uint8_t* d) { return qels##ALG##MessageDigest(m, n, d); },       \
            [](const void* st, uint8_t* b) { return qels##ALG##Pack((const CTX*)st, b); },               \
            [](const uint8_t* b, void* st) { return qels##ALG##Unpack(b, (CTX*)st); },                   \
            [](const void* s, void* d) { return qels##ALG##Duplicate((const CTX*)s, (CTX*)d); }          \
    }

inline const FixedApi* fixedApis(int* count)
{
    /* Static, so the returned pointer stays valid after the call. Tests may index their own
       expectations by row position, so the order matters too. */
    static const FixedApi apis[] = {
        QEL_TEST_FIXED_API(MD5, _cpMD5Ctx, 16, 64, 96, 0x204D4435u, "hashes/MD5/rfc-1321.txt", nullptr),
        QEL_TEST_FIXED_API(SHA1, _cpSHA1Ctx, 20, 64, 100, 0x53485331u, "hashes/SHA1/SHA1ShortMsg.rsp",
                           "hashes/SHA1/SHA1LongMsg.rsp"),
        QEL_TEST_FIXED_API(SHA224, _cpSHA256Ctx, 28, 64, 112, 0x53485332u, "hashes/SHA2/SHA224ShortMsg.rsp",
                           "hashes/SHA2/SHA224LongMsg.rsp"),
        QEL_TEST_FIXED_API(SHA256, _cpSHA256Ctx, 32, 64, 112, 0x53485332u, "hashes/SHA2/SHA256ShortMsg.rsp",
                           "hashes/SHA2/SHA256LongMsg.rsp"),
        QEL_TEST_FIXED_API(SHA384, _cpSHA512Ctx, 48, 128, 216, 0x53485335u, "hashes/SHA2/SHA384ShortMsg.rsp",
                           "hashes/SHA2/SHA384LongMsg.rsp"),
        QEL_TEST_FIXED_API(SHA512, _cpSHA512Ctx, 64, 128, 216, 0x53485335u, "hashes/SHA2/SHA512ShortMsg.rsp",
                           "hashes/SHA2/SHA512LongMsg.rsp"),
        QEL_TEST_FIXED_API(SM3, _cpSM3Ctx, 32, 64, 112, 0x4B617392u, "hashes/SM3/oscca.txt", nullptr),
    };
    *count = (int)(sizeof(apis) / sizeof(apis[0]));
    return apis;
}

#endif
