/* Blocks derived from the data (keystream, decrypted blocks) do not stay on the stack after a
 * mode returns (see support/stack_residue.h). */
#include <cstring>
#include "aes_fixture.h"
#include "support/stack_residue.h"

using namespace aestest;

using qeltest::clearStack;
using qeltest::leftOnStack;

namespace {

Bytes xorOf(const Bytes& a, const Bytes& b)
{
    Bytes x(a.size());
    for (size_t i = 0; i < a.size(); i++)
        x[i] = a[i] ^ b[i];
    return x;
}

}  // namespace

#define RESIDUE_TEST(name) QEL_RESIDUE_TEST(AesResidue, name)

/* Each test computes the blocks it looks for before the call under test, since any later
 * call may overwrite the area. */

RESIDUE_TEST(CtrKeystreamIncludingTheUnusedTail)
{
    LibraryThreads serial(1);
    AesKey k(pattern(16, 20));
    /* Five whole blocks (a four-lane group and a single block) and one byte of a sixth. */
    Bytes counters, keystream(96);
    for (int b = 0; b < 6; b++) {
        Bytes c(16, 0x42);
        c[15] = (uint8_t)(0x42 + b);
        counters.insert(counters.end(), c.begin(), c.end());
    }
    qelsAESEncryptECB(counters.data(), keystream.data(), 96, k.ctx);
    const Bytes zeros(81, 0);
    Bytes ctr(counters.begin(), counters.begin() + 16), out(81);
    clearStack();
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptCTR(zeros.data(), out.data(), 81, k.ctx, ctr.data(), 128));
    EXPECT_FALSE(leftOnStack(keystream));
    EXPECT_EQ(Bytes(keystream.begin(), keystream.begin() + 81), out);
}

RESIDUE_TEST(CfbLastKeystreamBlock)
{
    LibraryThreads serial(1);
    AesKey k(pattern(16, 21));
    const Bytes plain = pattern(48, 22), iv = pattern(16, 23);
    Bytes keystream(48), out(48);
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptCFB(plain.data(), out.data(), 48, 16, k.ctx, iv.data()));
    keystream = xorOf(plain, out);
    clearStack();
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptCFB(plain.data(), out.data(), 48, 16, k.ctx, iv.data()));
    EXPECT_FALSE(leftOnStack(keystream));
}

RESIDUE_TEST(EcbAndCbcDecryptedBlocks)
{
    LibraryThreads serial(1);
    AesKey k(pattern(16, 24));
    const Bytes plain = pattern(16 * 9, 25), iv = pattern(16, 26);
    Bytes ecb(plain.size()), cbc(plain.size()), out(plain.size());
    qelsAESEncryptECB(plain.data(), ecb.data(), (int)ecb.size(), k.ctx);
    qelsAESEncryptCBC(plain.data(), cbc.data(), (int)cbc.size(), k.ctx, iv.data());
    /* Before the chaining XOR each block is the plaintext XOR the previous ciphertext block. */
    Bytes chained = iv;
    chained.insert(chained.end(), cbc.begin(), cbc.end() - 16);
    const Bytes beforeXor = xorOf(plain, chained);

    clearStack();
    ASSERT_EQ(qelStsNoErr, qelsAESDecryptECB(ecb.data(), out.data(), (int)out.size(), k.ctx));
    EXPECT_FALSE(leftOnStack(plain));
    EXPECT_EQ(plain, out);

    clearStack();
    ASSERT_EQ(qelStsNoErr, qelsAESDecryptCBC(cbc.data(), out.data(), (int)out.size(), k.ctx, iv.data()));
    EXPECT_FALSE(leftOnStack(beforeXor));
    EXPECT_FALSE(leftOnStack(plain));
    EXPECT_EQ(plain, out);
}
