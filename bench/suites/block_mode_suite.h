// The confidentiality-mode benchmark of a 128-bit block cipher (AES, SMS4), written once: its
// file-level objects and key context (BlockModeSuite), its test class (TimBlockModes) and its
// ten timed functions (BLOCK_MODE_TESTS). A source describes its cipher in a small record and
// instantiates the three with it:
//
//     struct AesCipher {
//         static const int keyBits[3];   // the built-in key sizes
//         static int getSize(int* size); // the context's size query
//         static int init(const uint8_t* key, int keyBytes, void* ctx, int size);
//     };
//     class TimAES : public TimBlockModes<AesCipher> { using TimBlockModes::TimBlockModes; };
//     BLOCK_MODE_TESTS(TimAES, qelsAES, QelsAESSpec, AesCipher)
//
// The measured names are the prefix followed by Encrypt or Decrypt and ECB, CBC, CFB, OFB or
// CTR; the tests register in that order, under the source that invokes the macro.
#pragma once

#include <stdint.h>

#include "layer/lxbench.h"
#include "suites/cipher_mode_bench.h"

template <class Cipher>
struct BlockModeSuite {
    cpInplace_Itr inplace;
    tbIterator<int> msgLen;
    tbIterator<int> keyLen;
    tbIterator<int> blockSize;
    tbDefault<int> ctrNumBitSize{0, "", ""};
    tbDefault<int> dummy{0, "", ""};
    lxVector Src{lx8u}, Dst{lx8u};
    lxVector pIV{lx8u};
    lxVector pKey{lx8u};
    lxVector pCtrValue{lx8u};
    uint8_t* pSrc = nullptr;
    uint8_t* pDst = nullptr;
    void* pCtx = nullptr;
    CipherBlockModeTables tables;
    CipherModeBench modes;

    BlockModeSuite()
        : modes(cipherBlockModes({&inplace, &msgLen, &keyLen, &blockSize, &ctrNumBitSize, &dummy, &Src, &Dst, &pIV,
                                  &pKey, &pCtrValue, &pSrc, &pDst},
                                 tables, Cipher::keyBits, (int)(sizeof Cipher::keyBits / sizeof Cipher::keyBits[0]),
                                 contextMake, contextRelease))
    {
    }
    // The one suite of the cipher, made on first use.
    static BlockModeSuite& get()
    {
        static BlockModeSuite suite;
        return suite;
    }
    static bool contextMake(int keyBytes)
    {
        BlockModeSuite& s = get();
        int size = 0;
        if (Cipher::getSize(&size) != 0)
            return false;
        s.pCtx = tbMalloc(size, 0, 0, nullptr);
        return Cipher::init(s.pKey.m_p8u, keyBytes, s.pCtx, size) == 0;
    }
    static void contextRelease()
    {
        BlockModeSuite& s = get();
        if (s.pCtx) {
            tbFree(s.pCtx);
            s.pCtx = nullptr;
        }
    }
};

template <class Cipher>
class TimBlockModes : public lxcpTest {
public:
    TimBlockModes(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                  tbString funcName, tbString srcPath, tbString tag)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_blockBits(0)
    {
    }

    bool canStart() override
    {
        m_blockBits = modes().blockBits;
        return cipherModeCanStart(modes(), *this);
    }
    void parmsFromIstrm() override
    {
        lxcpTest::parmsFromIstrm();
        cipherModeRoundLengths(modes());
    }
    bool initData() override { return cipherModeInitData(modes()); }
    void flushData() override { cipherModeFlushData(modes()); }
    double getDivisor() override { return cipherModeDivisor(modes()); }
    tbString getUnit() override { return tbString("e"); }

    int m_blockBits;

private:
    static const CipherModeBench& modes() { return BlockModeSuite<Cipher>::get().modes; }
};

// The suite of the source (`blockModes`), the ten timed functions and their registrations.
#define BLOCK_MODE_CALL_(P, NAME, ...) LX_TIMING(P##NAME, P##NAME(__VA_ARGS__))
#define BLOCK_MODE_TESTS(CLASS, P, SPEC, CIPHER)                                                                    \
    static BlockModeSuite<CIPHER>& blockModes = BlockModeSuite<CIPHER>::get();                                        \
    BLOCK_MODE_CALL_(P, EncryptECB, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     (const SPEC*)blockModes.pCtx)                                                                    \
    BLOCK_MODE_CALL_(P, DecryptECB, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     (const SPEC*)blockModes.pCtx)                                                                    \
    BLOCK_MODE_CALL_(P, EncryptCBC, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     (const SPEC*)blockModes.pCtx, blockModes.pIV.m_p8u)                                              \
    BLOCK_MODE_CALL_(P, DecryptCBC, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     (const SPEC*)blockModes.pCtx, blockModes.pIV.m_p8u)                                              \
    BLOCK_MODE_CALL_(P, EncryptCFB, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     blockModes.blockSize.value(), (const SPEC*)blockModes.pCtx, blockModes.pIV.m_p8u)                \
    BLOCK_MODE_CALL_(P, DecryptCFB, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     blockModes.blockSize.value(), (const SPEC*)blockModes.pCtx, blockModes.pIV.m_p8u)                \
    BLOCK_MODE_CALL_(P, EncryptOFB, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     blockModes.blockSize.value(), (const SPEC*)blockModes.pCtx, blockModes.pIV.m_p8u)                \
    BLOCK_MODE_CALL_(P, DecryptOFB, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     blockModes.blockSize.value(), (const SPEC*)blockModes.pCtx, blockModes.pIV.m_p8u)                \
    BLOCK_MODE_CALL_(P, EncryptCTR, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     (const SPEC*)blockModes.pCtx, blockModes.pCtrValue.m_p8u, blockModes.ctrNumBitSize.value())      \
    BLOCK_MODE_CALL_(P, DecryptCTR, blockModes.pSrc, blockModes.pDst, blockModes.msgLen.value(),                     \
                     (const SPEC*)blockModes.pCtx, blockModes.pCtrValue.m_p8u, blockModes.ctrNumBitSize.value())      \
    LX_REG(CLASS, P##EncryptECB);                                                                                     \
    LX_REG(CLASS, P##DecryptECB);                                                                                     \
    LX_REG(CLASS, P##EncryptCBC);                                                                                     \
    LX_REG(CLASS, P##DecryptCBC);                                                                                     \
    LX_REG(CLASS, P##EncryptCFB);                                                                                     \
    LX_REG(CLASS, P##DecryptCFB);                                                                                     \
    LX_REG(CLASS, P##EncryptOFB);                                                                                     \
    LX_REG(CLASS, P##DecryptOFB);                                                                                     \
    LX_REG(CLASS, P##EncryptCTR);                                                                                     \
    LX_REG(CLASS, P##DecryptCTR)
