// What the wiring tests of the cipher benchmarks share: the registered test of a function, one
// prepared combination with a single measured call, and the reference modes. ECB, CBC and the
// modes OpenSSL has run through OpenSSL; CFB and OFB with other segment sizes and CTR with a
// counter OpenSSL lacks are built here on OpenSSL's block function.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/tb_base.h"
#include "foundation/tb_iterator.h"
#include "session/tb_test.h"

using Bytes = std::vector<uint8_t>;

enum RefMode { REF_ECB, REF_CBC, REF_CFB, REF_OFB, REF_CTR };

// The registered test of `funcName`; fails the test when there is none.
tbTest* registeredTest(const char* funcName);

// Leaves `parm` with the single value `v`.
template <class T>
void onlyValue(tbIterator<T>& parm, T v)
{
    parm.reset();
    parm.add(v);
}

// Starts `test` as the session does (beginTest, canStart); the caller then sets the values it
// wants, and prepareCombination moves to the first combination and runs initData.
void startTest(tbTest* test);
bool prepareCombination(tbTest* test);

class lxVector;

// Where a mode benchmark keeps the data of one combination.
struct ModeData {
    lxVector* src;
    lxVector* dst;
    lxVector* iv;
    lxVector* ctr;
    std::vector<lxVector*> keys;  // concatenated, they make the OpenSSL key
    uint8_t** pSrc;
    uint8_t** pDst;
    bool decryptIntoSource;  // ECB, CBC and CFB decryption read pDst and write pSrc
};

struct ModeCase {
    const char* func;
    RefMode mode;
    bool encrypt;
    int segment;  // CFB, OFB
    int ctrBits;  // CTR
};

// For a test started and given its values by the caller: prepares the combination, makes two
// measured calls and compares both outputs with the reference over copies of the inputs (the
// second call continues the key stream of OFB and CTR and starts again from the unchanged IV
// otherwise; in place it works on the first call's output); then flushes. keyBytesUsed, when
// not 0, is the part of the key the library takes.
void checkModeCalls(tbTest* test, const char* cipher, const ModeCase& c, const ModeData& d, bool inPlace,
                    int keyBytesUsed = 0);

// The vectors hold, in this order, the bytes the test-data generator gives from `seed`.
void expectCreationOrder(unsigned seed, std::initializer_list<lxVector*> vectors);

// flushData, after which no tracked block may remain.
void flushAndExpectNoBlocks(tbTest* test);

Bytes copyOf(const uint8_t* p, int n);

// The expected output of `mode` for `cipher` (an OpenSSL name of the ECB cipher, e.g.
// "AES-128-ECB", "SM4-ECB", "DES-EDE3-ECB") over `in`: `segment` bytes per CFB/OFB step, a
// counter of `ctrBits` low bits for CTR. `iv` holds the IV or the counter block.
Bytes referenceMode(const char* cipher, RefMode mode, bool encrypt, const Bytes& key, const Bytes& iv,
                    const Bytes& in, int segment, int ctrBits);
