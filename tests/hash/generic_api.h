/* The two generic hash interfaces for one algorithm behind one shape, so a test runs over
 * both: by algorithm id (state at the address as given) and by method record (state at the
 * address rounded up to 4). */
#ifndef QEL_TEST_HASH_GENERIC_API_H
#define QEL_TEST_HASH_GENERIC_API_H

#include <string>
#include "qelcp.h"

/* Forwards each call to one of two families of library functions, chosen by whether method is
   null. The state travels as an untyped pointer and is cast to the context type of the chosen
   family, so a state must stay with the form that initialised it. Tests build the by-record form
   with methodOf and find the matching test vectors with vectorFilesOf, both keyed by the same id.
   The wrappers hand back the library's status unchanged; size() alone returns a value instead. */
struct GenericHash {
    std::string name;
    /* Selects the algorithm only when method is null; with a record it merely tells the tests
       which algorithm to expect. */
    int id;
    const _cpHashMethodRecord* method; /* null: by id */

    int size() const
    {
        /* The status of GetSize is dropped, so the start value 0 is what a caller sees if the call
           stores nothing. */
        int s = 0;
        method ? qelsHashGetSize_rmf(&s) : qelsHashGetSize(&s);
        return s;
    }
    QelStatusCode init(void* st) const
    {
        return method ? qelsHashInit_rmf((_cpHashCtx_rmf*)st, method) : qelsHashInit((_cpHashCtx*)st, id);
    }
    QelStatusCode update(const uint8_t* m, int n, void* st) const
    {
        return method ? qelsHashUpdate_rmf(m, n, (_cpHashCtx_rmf*)st) : qelsHashUpdate(m, n, (_cpHashCtx*)st);
    }
    QelStatusCode final(uint8_t* d, void* st) const
    {
        return method ? qelsHashFinal_rmf(d, (_cpHashCtx_rmf*)st) : qelsHashFinal(d, (_cpHashCtx*)st);
    }
    QelStatusCode getTag(uint8_t* t, int n, const void* st) const
    {
        return method ? qelsHashGetTag_rmf(t, n, (const _cpHashCtx_rmf*)st)
                      : qelsHashGetTag(t, n, (const _cpHashCtx*)st);
    }
    QelStatusCode message(const uint8_t* m, int n, uint8_t* d) const
    {
        return method ? qelsHashMessage_rmf(m, n, d, method) : qelsHashMessage(m, n, d, id);
    }
    QelStatusCode duplicate(const void* s, void* d) const
    {
        return method ? qelsHashDuplicate_rmf((const _cpHashCtx_rmf*)s, (_cpHashCtx_rmf*)d)
                      : qelsHashDuplicate((const _cpHashCtx*)s, (_cpHashCtx*)d);
    }
    QelStatusCode pack(const void* st, uint8_t* b, int n) const
    {
        return method ? qelsHashPack_rmf((const _cpHashCtx_rmf*)st, b, n) : qelsHashPack((const _cpHashCtx*)st, b, n);
    }
    QelStatusCode unpack(const uint8_t* b, void* st) const
    {
        return method ? qelsHashUnpack_rmf(b, (_cpHashCtx_rmf*)st) : qelsHashUnpack(b, (_cpHashCtx*)st);
    }
};

/* An id outside 1 to 9 gives null, and a GenericHash built with that null works by id. */
inline const _cpHashMethodRecord* methodOf(int id)
{
    switch (id) {
    case 1: return qelsHashMethod_SHA1();
    case 2: return qelsHashMethod_SHA256();
    case 3: return qelsHashMethod_SHA224();
    case 4: return qelsHashMethod_SHA512();
    case 5: return qelsHashMethod_SHA384();
    case 6: return qelsHashMethod_MD5();
    case 7: return qelsHashMethod_SM3();
    case 8: return qelsHashMethod_SHA512_224();
    case 9: return qelsHashMethod_SHA512_256();
    }
    return nullptr;
}

/* Vector files per id, short then long (MD5 and SM3 have one reference file). */
inline const char* const* vectorFilesOf(int id)
{
    /* Rows are indexed by id, with row 0 left empty. The third column keeps a null after two file
       names, so a caller can walk a row until it meets null: id 1 yields two files, id 6 yields
       one. */
    static const char* const files[10][3] = {
        {nullptr},
        {"hashes/SHA1/SHA1ShortMsg.rsp", "hashes/SHA1/SHA1LongMsg.rsp", nullptr},
        {"hashes/SHA2/SHA256ShortMsg.rsp", "hashes/SHA2/SHA256LongMsg.rsp", nullptr},
        {"hashes/SHA2/SHA224ShortMsg.rsp", "hashes/SHA2/SHA224LongMsg.rsp", nullptr},
        {"hashes/SHA2/SHA512ShortMsg.rsp", "hashes/SHA2/SHA512LongMsg.rsp", nullptr},
        {"hashes/SHA2/SHA384ShortMsg.rsp", "hashes/SHA2/SHA384LongMsg.rsp", nullptr},
        {"hashes/MD5/rfc-1321.txt", nullptr, nullptr},
        {"hashes/SM3/oscca.txt", nullptr, nullptr},
        {"hashes/SHA2/SHA512_224ShortMsg.rsp", "hashes/SHA2/SHA512_224LongMsg.rsp", nullptr},
        {"hashes/SHA2/SHA512_256ShortMsg.rsp", "hashes/SHA2/SHA512_256LongMsg.rsp", nullptr},
    };
    /* There is no range check, so id must lie between 0 and 9. */
    return files[id];
}

#endif
