/* Constant time of the exports that hold a private key, under valgrind's memcheck: with the
 * words of d and k secret, the three signatures, the public key, the key-pair test and both
 * shared secrets, on P-256 and on P-384 (an order longer than eight words) with and without
 * their precomputed tables, for valid keys and for keys they refuse, on P-521 (seventeen words,
 * the longest order a key is loaded over) with its table, for valid keys and the key-pair test's
 * refusal, and the shared secrets over GF(q^2). Only the status and the outputs are declared public, after the call. The
 * controls must be reported: the variable-time inverse modulo the order and in GF(q^2), and the
 * comparison of public points. */
#include <cstring>
#include <string>
#include <vector>
#include "support/ct/ct_check.h"
#include "bn_twist.h"
#include "ecc/gfpec_schemes.h"
#include "qelcp.h"

namespace {

using bntwist::words;

struct Num {
    std::vector<uint8_t> mem;
    _cpBigNum* bn;
    explicit Num(const std::string& hex, int room = 17)
    {
        int size = 0;
        qelsBigNumGetSize(room, &size);
        mem.resize((size_t)size);
        bn = (_cpBigNum*)mem.data();
        qelsBigNumInit(room, bn);
        const std::vector<uint32_t> w = words(hex);
        qelsSet_BN(qelBigNumPositive, (int)w.size(), w.data(), bn);
    }
    /* The words of the value (not its size: the length of a key is public). */
    void markSecret() { qelct::secret(BN_STATE(bn)->number, 4 * (size_t)BN_STATE(bn)->size); }
    /* The record and its words made public: a result the caller publishes. */
    void publish()
    {
        const _cpBigNum* s = BN_STATE(bn);
        qelct::release(s, sizeof *s);
        qelct::release(s->number, 4 * (size_t)s->room);
    }
    std::string hex()
    {
        publish();
        const _cpBigNum* s = BN_STATE(bn);
        std::string out;
        char buf[9];
        for (int i = s->size - 1; i >= 0; i--) {
            snprintf(buf, sizeof buf, "%08x", s->number[i]);
            out += buf;
        }
        return out;
    }
};

/* A standard curve of the checks: its order, keys d and k, a digest e, and what is known of the
 * results (d*G, ECDSA's r and s); where that is null, the same call with the keys public is the
 * reference. */
struct CurveCase {
    int bits;
    const _cpGFpMethod* (*method)(void);
    QelStatusCode (*init)(const _cpGFp*, _cpGFpEC*);
    QelStatusCode (*bind)(_cpGFpEC*);
    const char *n, *d, *k, *e;
    const char *q, *r, *s;
    bool lengthOnly; /* the order's length is the point: with the precomputed table alone, and the
                      * keys refused only where the refusal is a verdict made public */
};

/* P-256 with a key pair of the ECDSA test vectors (FIPS 186-3 SigGen, SHA-256, first record). */
const CurveCase kP256 = {256, qelsGFpMethod_p256r1, qelsGFpECInitStd256r1, qelsGFpECBindGxyTblStd256r1,
                    "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551",
                    "519b423d715f8b581f4fa8ee59f4771a5b44c8130b4e3eacca54a56dda72b464",
                    "94a1bbb14b906a61a280f245f9e93c7f3b4a6247824f5d33b9670787642a68de",
                    "44acf6b7e36c1342c2c5897204fe09504e1e2efb1a900377dbc4e7a6a133ec56",
                    "1ccbe91c075fc7f4f033bfa248db8fccd3565de94bbfb12f3c59ff46c271bf83 "
                    "ce4014c68811f9a21a1fdb2c0e6113e06db7ca93b7404e78dc7ccd5ca89a4ca9",
                    "f3ac8061b514795b8843e3d6629527ed2afd6b1f6a555a7acabb5e6f79c8c2ac",
                    "8bf77819ca05a6b2786c76262bf7371cef97b218e96f175a3ccdda2acc058903", false};
/* P-384: twelve words of order, past the eight of the other curves. */
const CurveCase kP384 = {384, qelsGFpMethod_p384r1, qelsGFpECInitStd384r1, qelsGFpECBindGxyTblStd384r1,
                    "ffffffffffffffffffffffffffffffffffffffffffffffffc7634d81f4372ddf581a0db248b0a77aecec196accc52973",
                    "f1d462d717c2d084b1511cf3824bd7ef683790c39dcb65807563d6572a020a8f39fe2e66a11e92a9596fa8b585086adf",
                    "375e81f2d2dbb4d92c831f13699c77e5d42e859e8da7a40c6e5d1574b605a9b8f218dc8e1638ec4eaa34e406971d0eda",
                    "19c8d86f2637ab304a370641a0de0bba9a7761df3b9ddc2340ebf4aec924c2f024367cefada9a3968911dd4e394ceabb",
                    nullptr, nullptr, nullptr, false};
/* P-521: seventeen words of order; d and k of 517 and 518 bits, e SHA-512("abc"); d*G, r and s
 * by affine double-and-add over integers. */
const CurveCase kP521 = {521, qelsGFpMethod_p521r1, qelsGFpECInitStd521r1, qelsGFpECBindGxyTblStd521r1,
                    "1fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffa51868783bf2f966b7fcc0148f709a5d03"
                    "bb5c9b8899c47aebb6fb71e91386409",
                    "1c61a1218fc11a4d676459526ee239c0758caf5f028295ae3b70cf30168ba831394c071852da4c7edeb0bb8bcef31e435c"
                    "408aa3072961b79446ed33f81f50a85f",
                    "305526ff7fb55f1868e243778704fb5acccbc81bfeeb46a91dd40e8ad2d0ec3e67168ccb0f0a40787433fe5709e19d902"
                    "477db593dd817bd88364e583074ae3d87",
                    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
                    "454d4423643ce80e2a9ac94fa54ca49f",
                    "0000016b8242a3e8aad5e319ce6b481209dea99b96142e88d5ea852480d8a39ee64a2b8d5d2013ff99eb6432c557b208"
                    "c22b05434d26009db1866dc5aa2aac16c631ccad 000000ac4db3bf717a1d442a729f37a334694f64c17ab265736ae6"
                    "144e002af3473257b425bc73becd403340127a238c06b76da509b48be57b26dad9b5a293b37bbf08a6",
                    "000000df6abbb301411b0fc67b87f81c82942fa9801a5a0ad33bcb833293af88433299cfc990a2de1c54ccd393a585c0"
                    "721a39b71bb1adb3f3c0218225996ee92b611478",
                    "00000083c263c7bfa25481c9dfb9026d2704dde8eab5df04a9f56a42a4f2ee139162b7406f3992f586d4bdd5f268206e"
                    "6ea8f53dab815cb61ab7495d13b93085e36f7971",
                    true};
const CurveCase* const kCurves[] = {&kP256, &kP384, &kP521};

/* The table choices of a row: without and with the precomputed table, or with it alone. */
std::vector<bool> tables(const CurveCase& row)
{
    return row.lengthOnly ? std::vector<bool>{true} : std::vector<bool>{false, true};
}

struct StdCurve {
    std::vector<uint8_t> field, curve, scratch, point;
    _cpGFpEC* ec;
    _cpGFpECPoint* q;
    int elemLen;
    StdCurve(const CurveCase& row, bool table)
    {
        int size = 0;
        qelsGFpGetSize(row.bits, &size);
        field.resize((size_t)size);
        qelsGFpInitFixed(row.bits, row.method(), (_cpGFp*)field.data());
        qelsGFpECGetSize((_cpGFp*)field.data(), &size);
        curve.resize((size_t)size);
        ec = (_cpGFpEC*)curve.data();
        row.init((_cpGFp*)field.data(), ec);
        if (table)
            row.bind(ec);
        qelsGFpECScratchBufferSize(2, ec, &size);
        scratch.resize((size_t)size);
        qelsGFpECPointGetSize(ec, &size);
        point.resize((size_t)size);
        q = (_cpGFpECPoint*)point.data();
        qelsGFpECPointInit(nullptr, nullptr, q, ec);
        elemLen = (row.bits + 31) / 32;
    }
    std::string affine(_cpGFpECPoint* p)
    {
        qelct::release(p, sizeof *p);
        qelct::release(p->pData, 4 * 3 * (size_t)elemLen);
        Num x("0"), y("0");
        qelsGFpECGetPointRegular(p, x.bn, y.bn, ec);
        return x.hex() + " " + y.hex();
    }
};

int reveal(QelStatusCode sts) { return qelct::reveal((int)sts); }

QEL_CT_CASE(signatures)
{
    for (const CurveCase* row : kCurves) {
        for (bool table : tables(*row)) {
            StdCurve c(*row, table);
            Num e(row->e), d(row->d), k(row->k), r("0"), s("0");
            std::string wantR = row->r ? row->r : "", wantS = row->s ? row->s : "";
            if (!row->r) {
                QEL_CT_EXPECT(qelsGFpECSignDSA(e.bn, d.bn, k.bn, r.bn, s.bn, c.ec, c.scratch.data()) == 0);
                wantR = r.hex();
                wantS = s.hex();
            }
            d.markSecret();
            k.markSecret();
            /* r and s are public once a signing returns (its status, made public, says whether it
             * wrote them): the next signing tests them as records */
            auto signedBy = [&](QelStatusCode sts) {
                r.publish();
                s.publish();
                return reveal(sts);
            };
            QEL_CT_EXPECT(reveal(qelsGFpECSignDSA(e.bn, d.bn, k.bn, r.bn, s.bn, c.ec, c.scratch.data())) == 0);
            QEL_CT_EXPECT(r.hex() == wantR && s.hex() == wantS);
            QEL_CT_EXPECT(signedBy(qelsGFpECSignNR(e.bn, d.bn, k.bn, r.bn, s.bn, c.ec, c.scratch.data())) == 0);
            QEL_CT_EXPECT(signedBy(qelsGFpECSignSM2(e.bn, d.bn, k.bn, r.bn, s.bn, c.ec, c.scratch.data())) == 0);
            if (row->lengthOnly)
                continue;
            /* refused keys take the same path: d = n, then k = 0 (a zero r for ECDSA) */
            Num n(row->n), zero("0");
            n.markSecret();
            zero.markSecret();
            for (auto sign : {qelsGFpECSignDSA, qelsGFpECSignNR, qelsGFpECSignSM2}) {
                QEL_CT_EXPECT(signedBy(sign(e.bn, n.bn, k.bn, r.bn, s.bn, c.ec, c.scratch.data())) ==
                              qelStsIvalidPrivateKey);
                const int sts = signedBy(sign(e.bn, d.bn, zero.bn, r.bn, s.bn, c.ec, c.scratch.data()));
                QEL_CT_EXPECT(sts == (sign == qelsGFpECSignDSA ? qelStsErr : qelStsIvalidPrivateKey));
            }
        }
    }
}

QEL_CT_CASE(public_key)
{
    for (const CurveCase* row : kCurves) {
        for (bool table : tables(*row)) {
            StdCurve c(*row, table);
            Num d(row->d), n(row->n);
            std::string want = row->q ? row->q : "";
            if (!row->q) {
                QEL_CT_EXPECT(qelsGFpECPublicKey(d.bn, c.q, c.ec, c.scratch.data()) == 0);
                want = c.affine(c.q);
                qelsGFpECSetPointAtInfinity(c.q, c.ec);
            }
            d.markSecret();
            QEL_CT_EXPECT(reveal(qelsGFpECPublicKey(d.bn, c.q, c.ec, c.scratch.data())) == 0);
            QEL_CT_EXPECT(c.affine(c.q) == want);
            if (row->lengthOnly)
                continue;
            n.markSecret();
            QEL_CT_EXPECT(reveal(qelsGFpECPublicKey(n.bn, c.q, c.ec, c.scratch.data())) == qelStsIvalidPrivateKey);
            QEL_CT_EXPECT(c.affine(c.q) == want);
        }
    }
}

QEL_CT_CASE(shared_secrets)
{
    for (const CurveCase* row : kCurves) {
        StdCurve c(*row, false);
        Num d(row->d), k(row->k), share("0"), other("0"), n(row->n);
        qelsGFpECPublicKey(d.bn, c.q, c.ec, c.scratch.data());
        k.markSecret();
        QEL_CT_EXPECT(reveal(qelsGFpECSharedSecretDH(k.bn, c.q, share.bn, c.ec, c.scratch.data())) == 0);
        QEL_CT_EXPECT(reveal(qelsGFpECSharedSecretDHC(k.bn, c.q, other.bn, c.ec, c.scratch.data())) == 0);
        QEL_CT_EXPECT(share.hex() == other.hex());
        if (row->lengthOnly)
            continue;
        /* d = n gives infinity: the status says so, the share is kept */
        n.markSecret();
        QEL_CT_EXPECT(reveal(qelsGFpECSharedSecretDH(n.bn, c.q, share.bn, c.ec, c.scratch.data())) == qelStsShareKeyErr);
        QEL_CT_EXPECT(share.hex() == other.hex());
    }
}

/* The key-pair test with d secret, with and without the table: the pair, another key (its
 * d*G is compared with Q by mask) and d = n (answered at once: whether d lies in 1 .. n - 1 is
 * the verdict the test makes public). Q is public. */
QEL_CT_CASE(key_pair_test)
{
    for (const CurveCase* row : kCurves) {
        for (bool table : tables(*row)) {
            StdCurve c(*row, table);
            Num d(row->d), k(row->k), n(row->n);
            QEL_CT_EXPECT(qelsGFpECPublicKey(d.bn, c.q, c.ec, c.scratch.data()) == qelStsNoErr);
            d.markSecret();
            k.markSecret();
            n.markSecret();
            const struct {
                Num* d;
                int result;
            } cases[] = {{&d, qelECCResult_Valid}, {&k, qelECCResult_InvalidKeyPair}, {&n, qelECCResult_InvalidPrivateKey}};
            for (const auto& x : cases) {
                int result = -1;
                QEL_CT_EXPECT(reveal(qelsGFpECTstKeyPair(x.d->bn, c.q, &result, c.ec, c.scratch.data())) == 0);
                QEL_CT_EXPECT(qelct::reveal(result) == x.result);
            }
        }
    }
}

/* Diffie-Hellman over GF(q^2), on the BN twist (bn_twist.h): x(k*Q) is read through the field's
 * constant-time inverse. */
QEL_CT_CASE(extension_field_shared_secrets)
{
    bntwist::Curve t;
    std::vector<uint8_t> qm = t.point();
    _cpGFpECPoint* q = (_cpGFpECPoint*)qm.data();
    Num d(bntwist::kD, 9), k(bntwist::kK, 9), share("0", 17), other("0", 17);
    QEL_CT_EXPECT(t.status() == qelStsNoErr);
    QEL_CT_EXPECT(qelsGFpECPublicKey(d.bn, q, t.ctx(), t.scratch()) == qelStsNoErr);
    k.markSecret();
    QEL_CT_EXPECT(reveal(qelsGFpECSharedSecretDH(k.bn, q, share.bn, t.ctx(), t.scratch())) == 0);
    QEL_CT_EXPECT(reveal(qelsGFpECSharedSecretDHC(k.bn, q, other.bn, t.ctx(), t.scratch())) == 0);
    QEL_CT_EXPECT(share.hex() == bntwist::kShareDH);
    QEL_CT_EXPECT(other.hex() == bntwist::kShareDHC);
}

/* The Euclidean inverse of GF(q^2) follows the value it inverts. */
QEL_CT_CONTROL(extension_inverse)
{
    bntwist::Curve t;
    gsModEngine* e = gfecEngine(t.ec());
    std::vector<uint32_t> z = words(bntwist::kGx), inv(16);
    e->method->encode(z.data(), z.data(), e);
    qelct::secret(z.data(), 64);
    cpGFpxInv(inv.data(), z.data(), e);
    qelct::release(inv.data(), 64);
}

/* The comparison of public points stops at the first difference. */
QEL_CT_CONTROL(public_comparison)
{
    StdCurve c(kP256, false);
    Num d(kP256.d);
    qelsGFpECPublicKey(d.bn, c.q, c.ec, c.scratch.data());
    std::vector<uint8_t> copy(c.point.size());
    _cpGFpECPoint* p = (_cpGFpECPoint*)copy.data();
    qelsGFpECPointInit(nullptr, nullptr, p, c.ec);
    memcpy(p->pData, c.q->pData, 4 * 24);
    p->flags = c.q->flags;
    qelct::secret(p->pData, 4 * 24);
    qelct::reveal(gfec_ComparePoint(p, c.q, ECP_STATE(c.ec)));
}

/* The inverse of k through the variable-time Montgomery inverse follows k's value. */
QEL_CT_CONTROL(variable_inverse)
{
    StdCurve c(kP256, false);
    _cpGFpEC* ec = ECP_STATE(c.ec);
    std::vector<uint32_t> k = words(kP256.k), inv(8);
    qelct::secret(k.data(), 32);
    gs_mont_inv(inv.data(), k.data(), ec->pOrderEngine);
    qelct::release(inv.data(), 32);
}

}  // namespace
