// What the block-cipher mode benchmarks (AES, SMS4, triple DES) share. A source describes its
// cipher in one CipherModeBench record: its file-level parameters and vectors, the lengths and
// key sizes it starts from, which parameter a function name brings in, and the order in which
// its vectors and key contexts are made and released. Its test class keeps its own name and
// virtual operations and hands them to the steps below, so the test logic exists once.
#pragma once

#include <stdint.h>

#include "foundation/tb_default.h"
#include "foundation/tb_iterator.h"
#include "layer/lxcp.h"
#include "layer/lxvector.h"

// A parameter that joins the list when `text` is in the function name (case-sensitive).
struct CipherModeParm {
    const char* text;
    tbParameter* parm;
};

// One step of making or releasing the data of a combination: a random byte vector of the
// data length, of one block, or of the key size; or the key contexts.
enum CipherDataKind { CIPHER_DATA_LENGTH, CIPHER_DATA_BLOCK, CIPHER_DATA_KEY, CIPHER_CONTEXTS };
struct CipherDataStep {
    CipherDataKind kind;
    lxVector* vector;  // null for CIPHER_CONTEXTS
};

struct CipherModeBench {
    int blockBits;
    cpInplace_Itr* inplace;
    tbIterator<int>* msgLen;  // "length"
    const int* lengths;
    int lengthCount;
    // "keyBitSize" as the third parameter, with its built-in sizes; null for a cipher whose
    // keys are fixedKeyBytes long, with `third` (a placeholder) in its place.
    tbIterator<int>* keyLen;
    const int* keyBits;
    int keyBitCount;
    int fixedKeyBytes;
    tbParameter* third;
    // The fourth parameter: the first row whose text is in the function name, else
    // `noModeParm` (when not null).
    const CipherModeParm* modeParms;
    int modeParmCount;
    tbParameter* noModeParm;
    // Re-initialises the mode parameters with their built-in values, every test alike.
    void (*modeParmsInit)(const CipherModeBench& b);
    // The mode parameters of AES and SMS4 (cipherBlockModes); null for triple DES.
    tbIterator<int>* blockSize;
    tbDefault<int>* ctrNumBitSize;
    tbDefault<int>* dummy;
    const CipherDataStep* make;
    int makeCount;
    const CipherDataStep* release;
    int releaseCount;
    // Builds the key contexts from the key vectors (keyBytes each); false on any failure,
    // without a message. contextsRelease frees what contextsMake obtained, once.
    bool (*contextsMake)(int keyBytes);
    void (*contextsRelease)();
    lxVector* src;
    lxVector* dst;
    uint8_t** pSrc;
    uint8_t** pDst;  // pSrc's buffer in place, else dst's
};

// Sets a pointer and count field pair to a table.
#define CIPHER_LIST(field, countField, table) \
    ((field) = (table), (countField) = (int)(sizeof(table) / sizeof((table)[0])))

// canStart: appends "in-place", "length", the third parameter and the function's mode
// parameter, then gives the lengths, key sizes and mode parameters their built-in values
// ("in-place" keeps what it has).
bool cipherModeCanStart(const CipherModeBench& b, tbTest& test);
// Every length brought up to a whole number of unit-byte blocks; one above the largest such int
// becomes that largest one. A negative length off a block boundary goes to the boundary above
// it (CIPHER_NEGATIVE_UP: -5 becomes 0, -17 becomes -16) or one block further
// (CIPHER_NEGATIVE_PAST_ZERO: -1 becomes 16, -17 becomes 0).
enum CipherNegativeLength { CIPHER_NEGATIVE_UP, CIPHER_NEGATIVE_PAST_ZERO };
void cipherRoundLengths(tbIterator<int>& lengths, int unit, CipherNegativeLength negative);
// After the input has been read (AES and SMS4, not triple DES): cipherRoundLengths over the
// block, negatives past zero.
void cipherModeRoundLengths(const CipherModeBench& b);
// initData: the steps of b.make in order; false at the first that fails.
bool cipherModeInitData(const CipherModeBench& b);
// flushData: the steps of b.release in order.
void cipherModeFlushData(const CipherModeBench& b);
// The divisor of every mode test: the current length.
double cipherModeDivisor(const CipherModeBench& b);

// The file-level objects of an AES or SMS4 mode benchmark, and the tables its record points to.
struct CipherBlockModeObjects {
    cpInplace_Itr* inplace;
    tbIterator<int>* msgLen;
    tbIterator<int>* keyLen;
    tbIterator<int>* blockSize;
    tbDefault<int>* ctrNumBitSize;
    tbDefault<int>* dummy;
    lxVector* src;
    lxVector* dst;
    lxVector* iv;
    lxVector* key;
    lxVector* ctr;
    uint8_t** pSrc;
    uint8_t** pDst;
};
struct CipherBlockModeTables {
    CipherModeParm modeParms[3];
    CipherDataStep steps[6];
};

// The record of AES and SMS4, 128-bit blocks: lengths 32 to 32768, the given key sizes; CFB and
// OFB with segments of 1, 8 and 16 bytes ("blockSize"), CTR with a 128-bit counter
// ("ctrNumBitSize"), ECB and CBC with the unnamed placeholder 0; source, destination, IV, key,
// counter and then the context made, and released in the same order.
CipherModeBench cipherBlockModes(const CipherBlockModeObjects& o, CipherBlockModeTables& tables, const int* keyBits,
                                 int keyBitCount, bool (*contextMake)(int keyBytes), void (*contextRelease)());
