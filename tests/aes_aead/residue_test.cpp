/* What GCM derives from the key does not stay on the stack (see support/stack_residue.h). */
#include "aead_fixture.h"
#include "support/stack_residue.h"

using namespace aeadtest;

QEL_RESIDUE_TEST(GcmResidue, HashKeyAfterInit)
{
    const Bytes key = fromHex("feffe9928665731c6d6a8f9467308308");
    Bytes h(16);
    std::vector<uint8_t> aes(1024);
    int size = 0;
    ASSERT_EQ(qelStsNoErr, qelsAESGetSize(&size));
    aes.resize((size_t)size);
    ASSERT_EQ(qelStsNoErr, qelsAESInit(key.data(), 16, (QelsAESSpec*)aes.data(), size));
    const Bytes zero(16, 0);
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptECB(zero.data(), h.data(), 16, (const QelsAESSpec*)aes.data()));

    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetSize(&size));
    std::vector<uint8_t> gcm((size_t)size);
    // H is already known from the ECB call by now. Clearing comes after that call and directly
    // before qelsAES_GCMInit, so a copy found on the stack afterwards stems from the
    // initialisation and not from working out the expected value.
    qeltest::clearStack();
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMInit(key.data(), 16, gcm.data(), size));
    EXPECT_FALSE(qeltest::leftOnStack(h)) << "H = E_K(0)";
}
