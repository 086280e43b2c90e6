/* AES-GCM under memcheck with the key and the plaintext secret: the key schedule, the hash key
 * and its table, GHASH over AAD and text, encryption, decryption and the tag (also before the IV
 * is closed) may not branch on them or read memory at addresses they choose. The results are
 * the published ones of the GCM paper's test cases 4 and 6. */
#include <cstring>
#include <string>
#include <vector>
#include "qelcp.h"
#include "support/ct/ct_check.h"

namespace {

std::vector<uint8_t> hex(const std::string& h)
{
    std::vector<uint8_t> b(h.size() / 2);
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (uint8_t)std::stoul(h.substr(2 * i, 2), nullptr, 16);
    return b;
}

const char* kKey = "feffe9928665731c6d6a8f9467308308";
const char* kPlain = "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b1"
                     "6aedf5aa0de657ba637b39";
const char* kAad = "feedfacedeadbeeffeedfacedeadbeefabaddad2";

struct Case {
    const char *iv, *cipher, *tag;
};
const Case kCases[] = {
    {"cafebabefacedbaddecaf888",
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0a"
     "ac973d58e091",
     "5bc94fbc3221a5db94fae95ae7121a47"},
    {"9313225df88406e555909c5aff5269aa6a7a9538534f7da1e4c303d2a318a728c3c0c95156809539fcf0e2429a6b525416aedbf5a0de6"
     "a57a637b39b",
     "8ce24998625615b603a033aca13fb894be9112a5c3a211a8ba262a3cca7e2ca701e4a9a4fba43c90ccdcb281d48c7c6fd62875d2aca41"
     "7034c34aee5",
     "619cc5aefffe0bfa462af43c1699d050"},
};

struct Gcm {
    std::vector<uint8_t> mem;
    void* ctx;
    explicit Gcm(std::vector<uint8_t>& key)
    {
        int size = 0;
        qelsAES_GCMGetSize(&size);
        mem.resize((size_t)size);
        ctx = mem.data();
        qelct::secret(key.data(), key.size());
        QEL_CT_EXPECT(qelsAES_GCMInit(key.data(), (int)key.size(), ctx, size) == qelStsNoErr);
    }
};

/* The message in pieces (a partial block, whole blocks, a partial block again), so that both
 * the single multiplication and the block hashing run. */
void crypt(Gcm& g, const Case& c, const std::vector<uint8_t>& in, std::vector<uint8_t>& out, bool encrypt,
           uint8_t* tag)
{
    const std::vector<uint8_t> iv = hex(c.iv), aad = hex(kAad);
    auto fn = encrypt ? qelsAES_GCMEncrypt : qelsAES_GCMDecrypt;
    QEL_CT_EXPECT(qelsAES_GCMStart(iv.data(), (int)iv.size(), aad.data(), (int)aad.size(), g.ctx) == qelStsNoErr);
    QEL_CT_EXPECT(fn(in.data(), out.data(), 7, g.ctx) == qelStsNoErr);
    QEL_CT_EXPECT(fn(in.data() + 7, out.data() + 7, (int)in.size() - 7, g.ctx) == qelStsNoErr);
    QEL_CT_EXPECT(qelsAES_GCMGetTag(tag, 16, g.ctx) == qelStsNoErr);
    qelct::release(out.data(), out.size());
    qelct::release(tag, 16);
}

QEL_CT_CASE(gcm_encrypt_decrypt_tag)
{
    for (const Case& c : kCases) {
        std::vector<uint8_t> key = hex(kKey), plain = hex(kPlain), out(plain.size()), back(plain.size());
        uint8_t tag[16], tag2[16];
        Gcm g(key);
        qelct::secret(plain.data(), plain.size());
        crypt(g, c, plain, out, true, tag);
        QEL_CT_EXPECT(out == hex(c.cipher));
        QEL_CT_EXPECT(memcmp(tag, hex(c.tag).data(), 16) == 0);
        crypt(g, c, out, back, false, tag2);
        QEL_CT_EXPECT(back == hex(kPlain));
        QEL_CT_EXPECT(memcmp(tag2, tag, 16) == 0);

        /* the IV alone: its J0 formed on a copy, the tag of the empty message */
        const std::vector<uint8_t> iv = hex(c.iv);
        QEL_CT_EXPECT(qelsAES_GCMReset(g.ctx) == qelStsNoErr);
        QEL_CT_EXPECT(qelsAES_GCMProcessIV(iv.data(), (int)iv.size(), g.ctx) == qelStsNoErr);
        QEL_CT_EXPECT(qelsAES_GCMGetTag(tag, 16, g.ctx) == qelStsNoErr);
        QEL_CT_EXPECT(qelsAES_GCMProcessAAD(nullptr, 0, g.ctx) == qelStsNoErr);
        QEL_CT_EXPECT(qelsAES_GCMGetTag(tag2, 16, g.ctx) == qelStsNoErr);
        qelct::release(tag, 16);
        qelct::release(tag2, 16);
        QEL_CT_EXPECT(memcmp(tag, tag2, 16) == 0);
    }
}

}  // namespace
