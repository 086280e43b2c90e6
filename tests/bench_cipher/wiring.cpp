/*
 * Runs a registered benchmark's measured call and compares its bytes with an OpenSSL reference. A
 * test finds its benchmark by function name, starts it, sets its parameter values, and then has
 * one combination prepared, called twice and flushed. The reference comes from OpenSSL's own mode
 * where there is one, and otherwise from a loop that encrypts a one-block register. The test list,
 * the generator seed and the benchmark's buffers are shared state, so inputs are copied before
 * each call and the flush comes last.
 */
#include "wiring.h"

#include <openssl/evp.h>

#include <string.h>

#include "layer/lxvector.h"
#include "session/tb_registry.h"
#include "session/tb_test_list.h"

// Returns the first match in list order. When nothing matches it records a failure but still
// returns null, so callers must check before they use the pointer.
tbTest* registeredTest(const char* funcName)
{
    if (pTestList != nullptr)
        for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
            if ((*it)->funcName() == tbString(funcName))
                return *it;
    ADD_FAILURE() << "no registered test of " << funcName;
    return nullptr;
}

void startTest(tbTest* test)
{
    test->beginTest();
    // A fatal assertion leaves only this function; the caller carries on even when the test cannot
    // start.
    ASSERT_TRUE(test->canStart());
}

bool prepareCombination(tbTest* test)
{
    // The order matters: canContinue selects the combination that initData then prepares, and
    // initData is skipped when no combination is left.
    return test->canContinue() && test->initData();
}

void flushAndExpectNoBlocks(tbTest* test)
{
    test->flushData();
    int size = 0;
    tbObject* owner = nullptr;
    EXPECT_EQ(nullptr, tbMallocFirst(&size, &owner)) << "a block of " << size << " bytes is still live";
}

void expectCreationOrder(unsigned seed, std::initializer_list<lxVector*> vectors)
{
    // Rewinds the shared seed and creates vectors of the same lengths again. Each creation draws
    // on from where the last one stopped, so two vectors listed in the wrong order would be
    // compared with each other's bytes.
    lxVector::m_seed = seed;
    for (lxVector* v : vectors) {
        lxVector again(lx8u);
        ASSERT_TRUE(again.createVector(v->m_len, SET_RANDOM, 0, 0));
        EXPECT_EQ(copyOf(again.m_p8u, again.m_len), copyOf(v->m_p8u, v->m_len));
        again.deleteVector();
    }
}

Bytes copyOf(const uint8_t* p, int n)
{
    return Bytes(p, p + n);
}

namespace {

// One OpenSSL pass over `in` with the named cipher, padding off.
Bytes evpRun(EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    // Leaves 32 spare bytes for the cipher to write into; the resize at the end cuts the result to
    // the bytes really produced.
    Bytes out(in.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    // An empty IV is passed as null, which is how the ECB calls arrive here.
    EXPECT_EQ(1, EVP_CipherInit_ex2(ctx, cipher, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0,
                                    nullptr));
    // Without padding the output is as long as the input, but ECB and CBC then need whole blocks
    // or the final step fails.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(1, EVP_CipherUpdate(ctx, out.data(), &n, in.data(), (int)in.size()));
    EXPECT_EQ(1, EVP_CipherFinal_ex(ctx, out.data() + n, &tail));
    EVP_CIPHER_CTX_free(ctx);
    out.resize((size_t)(n + tail));
    return out;
}

// The OpenSSL cipher of `ecbName` with its mode part replaced by `mode`; null when OpenSSL
// lacks it.
EVP_CIPHER* fetchMode(const char* ecbName, const char* mode)
{
    // Only the last "ECB" is replaced, so "DES-EDE3-ECB" with "CFB8" becomes "DES-EDE3-CFB8". A
    // name without "ECB" would make replace throw.
    std::string name(ecbName);
    name.replace(name.rfind("ECB"), 3, mode);
    return EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
}

}  // namespace

Bytes referenceMode(const char* cipher, RefMode mode, bool encrypt, const Bytes& key, const Bytes& iv,
                    const Bytes& in, int segment, int ctrBits)
{
    EVP_CIPHER* ecb = EVP_CIPHER_fetch(nullptr, cipher, nullptr);
    if (ecb == nullptr) {
        ADD_FAILURE() << "OpenSSL has no " << cipher;
        return Bytes();
    }
    const int block = EVP_CIPHER_get_block_size(ecb);
    // Stays null when the segment or counter width has no OpenSSL name. Segments count bytes while
    // the name counts bits: with DES's 8-byte block, segment 1 is CFB8, 8 is CFB, and 4 goes to
    // the loop below.
    const char* evpMode = nullptr;
    if (mode == REF_ECB)
        evpMode = "ECB";
    else if (mode == REF_CBC)
        evpMode = "CBC";
    else if (mode == REF_CFB && segment == 1)
        evpMode = "CFB8";
    else if (mode == REF_CFB && segment == block)
        evpMode = "CFB";
    else if (mode == REF_OFB && segment == block)
        evpMode = "OFB";
    else if (mode == REF_CTR && ctrBits == 8 * block)
        evpMode = "CTR";
    EVP_CIPHER* whole = evpMode ? fetchMode(cipher, evpMode) : nullptr;
    if (whole != nullptr) {
        Bytes out = evpRun(whole, encrypt, key, mode == REF_ECB ? Bytes() : iv, in);
        EVP_CIPHER_free(whole);
        EVP_CIPHER_free(ecb);
        return out;
    }

    // CFB, OFB and CTR on the block function: a register of one block, `segment` bytes (a whole
    // block for CTR) of its encryption per step.
    EXPECT_TRUE(mode == REF_CFB || mode == REF_OFB || mode == REF_CTR) << "no reference for the mode";
    Bytes reg = iv, out(in.size());
    const size_t step = mode == REF_CTR ? (size_t)block : (size_t)segment;
    for (size_t at = 0; at < in.size(); at += step) {
        // The block cipher runs forward even for decryption, because these modes only XOR its
        // output with the data.
        const Bytes ks = evpRun(ecb, true, key, Bytes(), reg);
        // The last step may be shorter than the others: 20 bytes in CTR with a 16-byte block are
        // done as 16 and then 4.
        const size_t n = std::min(step, in.size() - at);
        for (size_t i = 0; i < n; ++i)
            out[at + i] = in[at + i] ^ ks[i];
        if (mode == REF_CTR) {
            // Count in the low ctrBits bits of the big-endian block; the bits above stay.
            int bits = ctrBits;
            for (int i = block - 1; i >= 0 && bits > 0; --i, bits -= 8) {
                // With 20 counter bits the masks from the last byte backwards are 0xFF, 0xFF and
                // 0x0F. A third byte of 0x3F then becomes 0x30, and the carry out of the top
                // counter bit is dropped, so the counter wraps.
                const uint8_t mask = bits >= 8 ? 0xFF : (uint8_t)((1u << bits) - 1);
                const uint8_t low = (uint8_t)((reg[i] & mask) + 1) & mask;
                const bool carry = low == 0;
                reg[i] = (uint8_t)((reg[i] & ~mask) | low);
                if (!carry)
                    break;
            }
            continue;
        }
        // OFB feeds back the key stream. CFB feeds back the ciphertext, which is the output when
        // encrypting and the input when decrypting.
        const uint8_t* feed = mode == REF_OFB ? ks.data() : (encrypt ? &out[at] : &in[at]);
        // The ranges can overlap, hence memmove. With an 8-byte block and 4-byte segments, bytes 4
        // to 7 move to the front and the new four fill the end.
        memmove(reg.data(), reg.data() + n, (size_t)block - n);
        memcpy(reg.data() + block - n, feed, n);
    }
    EVP_CIPHER_free(ecb);
    return out;
}

void checkModeCalls(tbTest* test, const char* cipher, const ModeCase& c, const ModeData& d, bool inPlace,
                    int keyBytesUsed)
{
    SCOPED_TRACE(testing::Message() << c.func << (inPlace ? " in place" : " out of place") << " segment "
                                    << c.segment << " counter bits " << c.ctrBits);
    ASSERT_TRUE(prepareCombination(test));
    const int length = d.src->m_len;
    EXPECT_EQ(d.dst->m_len, length);
    EXPECT_EQ(inPlace, *d.pSrc == *d.pDst);
    EXPECT_EQ(d.src->m_p8u, *d.pSrc);
    // OFB and CTR decryption still go from source to destination. In place both pointers are
    // equal, so the swap changes nothing.
    const bool swapped = d.decryptIntoSource && !c.encrypt && c.mode != REF_CTR && c.mode != REF_OFB;
    uint8_t* from = swapped ? *d.pDst : *d.pSrc;
    uint8_t* to = swapped ? *d.pSrc : *d.pDst;
    Bytes key;
    for (lxVector* k : d.keys)
        key.insert(key.end(), k->m_p8u, k->m_p8u + k->m_len);
    if (keyBytesUsed > 0)
        key.resize((size_t)keyBytesUsed);
    const lxVector* ivVec = c.mode == REF_CTR ? d.ctr : d.iv;
    // Taken before the first call, so the reference starts from the original block whatever the
    // calls do to the vector.
    const Bytes iv = copyOf(ivVec->m_p8u, ivVec->m_len);
    const Bytes in1 = copyOf(from, length);

    EXPECT_EQ(0, test->m_funcCall());
    const Bytes out1 = copyOf(to, length);
    EXPECT_EQ(out1, referenceMode(cipher, c.mode, c.encrypt, key, iv, in1, c.segment, c.ctrBits));

    const Bytes in2 = copyOf(from, length);
    // Out of place, the first call must leave its input untouched.
    EXPECT_EQ(inPlace ? out1 : in1, in2);
    EXPECT_EQ(0, test->m_funcCall());
    const Bytes out2 = copyOf(to, length);
    Bytes expected2;
    if (c.mode == REF_OFB || c.mode == REF_CTR) {
        // Encrypting zeros yields the bare key stream. For a length of 40 this makes 80 bytes, and
        // the second call must have used bytes 40 to 79.
        const Bytes stream = referenceMode(cipher, c.mode, true, key, iv, Bytes(2 * (size_t)length), c.segment, c.ctrBits);
        expected2 = in2;
        for (int i = 0; i < length; ++i)
            expected2[(size_t)i] ^= stream[(size_t)(length + i)];
    } else {
        expected2 = referenceMode(cipher, c.mode, c.encrypt, key, iv, in2, c.segment, c.ctrBits);
    }
    EXPECT_EQ(out2, expected2);
    flushAndExpectNoBlocks(test);
}
