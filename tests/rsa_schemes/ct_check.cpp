/* Constant-time check of the decoding of decrypted messages under valgrind's memcheck: the
 * encoded message is secret, so a branch or an address that depends on it (on where the
 * separator is, or on which check fails) fails the run. Well-formed and malformed messages take
 * the same path; only the returned mask and index are declared public. */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "rsa/rsa_scheme.h"

namespace {

const int k = 128;

struct Decoded {
    uint32_t good, index;
};

/* v1.5: 0x00 0x02, padding, 0x00, message of mLen bytes, with one byte spoilt at `bad`. */
Decoded pkcs15(int mLen, int bad)
{
    std::vector<uint8_t> em(k, 0x5A);
    em[0] = 0, em[1] = 2, em[k - mLen - 1] = 0;
    if (bad >= 0)
        em[bad] ^= 0x07;
    qelct::secret(em.data(), k);
    Decoded d;
    d.good = cpRSA_Pkcs15Decode(em.data(), k, &d.index);
    qelct::release(&d, sizeof d);
    return d;
}

QEL_CT_CASE(pkcs15_padding)
{
    for (int mLen : {0, 5, 117}) {
        const Decoded d = pkcs15(mLen, -1);
        QEL_CT_EXPECT(d.good == ~0u && (int)d.index == k - mLen);
    }
    QEL_CT_EXPECT(pkcs15(118, -1).good == 0); /* seven bytes of padding */
    QEL_CT_EXPECT(pkcs15(20, 0).good == 0);
    QEL_CT_EXPECT(pkcs15(20, 1).good == 0);
}

/* OAEP with SHA-1: EM built from DB = lHash 0...0 0x01 M and a seed, one byte spoilt at `bad`
 * of DB (or -1). */
Decoded oaep(int mLen, int bad)
{
    cpRSAHash h;
    cpRSAHashById(&h, qelHashAlgorithm_SHA1);
    const int hLen = 20, dbLen = k - hLen - 1;
    uint8_t lHash[RSA_MAX_DIGEST];
    cpRSADigest(&h, nullptr, 0, lHash);
    std::vector<uint8_t> em(2 * k, 0), mask(k);
    uint8_t* db = em.data() + 1 + hLen;
    memcpy(db, lHash, hLen);
    db[dbLen - mLen - 1] = 1;
    for (int i = 0; i < mLen; i++)
        db[dbLen - mLen + i] = (uint8_t)(i + 1);
    if (bad >= 0)
        db[bad] ^= 0x10;
    for (int i = 0; i < hLen; i++)
        em[1 + i] = (uint8_t)(0xC0 + i);
    cpRSAMaskXor(&h, em.data() + 1, hLen, db, dbLen, mask.data());
    cpRSAMaskXor(&h, db, dbLen, em.data() + 1, hLen, mask.data());

    qelct::secret(em.data(), k);
    Decoded d;
    d.good = cpRSA_OaepDecode(em.data(), k, lHash, &h, &d.index);
    qelct::release(&d, sizeof d);
    qelct::release(em.data(), 2 * k);
    return d;
}

QEL_CT_CASE(oaep_padding)
{
    for (int mLen : {0, 1, 86}) {
        const Decoded d = oaep(mLen, -1);
        QEL_CT_EXPECT(d.good == ~0u && (int)d.index == k - mLen);
    }
    QEL_CT_EXPECT(oaep(10, 3).good == 0);   /* lHash */
    QEL_CT_EXPECT(oaep(10, 50).good == 0);  /* a zero byte of the padding */
    QEL_CT_EXPECT(oaep(10, 96).good == 0);  /* the separator 0x01 becomes 0x11 */
}

}  // namespace
