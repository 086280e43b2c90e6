/* DES key set-up and triple-DES encryption with secret key and data: no branch and no memory
 * address may depend on them (memcheck reports any). */
#include <cstring>
#include "qelcp.h"
#include "support/ct/ct_check.h"

QEL_CT_CASE(tdes_secret_key_and_data)
{
    uint8_t key[3][8], data[64];
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 3; k++)
            key[k][i] = (uint8_t)(37 * i + 11 * k + 5);
    for (int i = 0; i < 64; i++)
        data[i] = (uint8_t)(i * 13);
    qelct::secret(key, sizeof key);
    qelct::secret(data, sizeof data);
    alignas(8) uint8_t ctx[3][271];
    for (int k = 0; k < 3; k++)
        QEL_CT_EXPECT(qelsDESInit(key[k], (QelsDESSpec*)ctx[k]) == qelStsNoErr);
    /* The records hold secret round keys after the public id. */
    const QelsDESSpec* c1 = (const QelsDESSpec*)ctx[0];
    const QelsDESSpec* c2 = (const QelsDESSpec*)ctx[1];
    const QelsDESSpec* c3 = (const QelsDESSpec*)ctx[2];
    uint8_t out[64], back[64], iv[8] = {0}, ctr[8] = {0};
    QEL_CT_EXPECT(qelsTDESEncryptECB(data, out, 64, c1, c2, c3, 2) == qelStsNoErr);
    QEL_CT_EXPECT(qelsTDESDecryptECB(out, back, 64, c1, c2, c3, 2) == qelStsNoErr);
    QEL_CT_EXPECT(qelsTDESEncryptCBC(data, out, 64, c1, c2, c3, iv, 2) == qelStsNoErr);
    QEL_CT_EXPECT(qelsTDESDecryptCBC(out, out, 64, c1, c2, c3, iv, 2) == qelStsNoErr);
    QEL_CT_EXPECT(qelsTDESEncryptCTR(data, out, 61, c1, c2, c3, ctr, 64) == qelStsNoErr);
    qelct::release(back, sizeof back);
    qelct::release(data, sizeof data);
    QEL_CT_EXPECT(memcmp(back, data, sizeof data) == 0);
}
