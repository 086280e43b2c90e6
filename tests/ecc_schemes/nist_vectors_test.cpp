/* ECDSA and ECDH against NIST CAVP files (FIPS 186-3 SigGen, SigVer and KeyPair; the KAS
 * validity tests of static unified ECC Diffie-Hellman), on P-192 to P-521 with and without the
 * precomputed base-point tables. Under the emulator a few records of each section run. */
#include <map>
#include "schemes_fixture.h"

namespace {

using namespace schemes;

#ifdef QEL_TEST_LARGE_SIZES
const int kPerSection = 1 << 20;
#else
const int kPerSection = 2;
#endif

/* The records of a file grouped by section, in file order, each section cut to `limit`. */
std::vector<std::pair<std::string, std::vector<qeltest::VectorRecord>>> sections(const std::string& file, int limit)
{
    std::vector<std::pair<std::string, std::vector<qeltest::VectorRecord>>> out;
    for (const qeltest::VectorRecord& r : qeltest::readVectorFile(file)) {
        if (out.empty() || out.back().first != r.section)
            out.push_back({r.section, {}});
        if ((int)out.back().second.size() < limit)
            out.back().second.push_back(r);
    }
    return out;
}

/* "P-256,SHA-384" -> curve and hash. */
bool splitSection(const std::string& section, std::string& curve, std::string& hash)
{
    const size_t comma = section.find(',');
    if (comma == std::string::npos)
        return false;
    curve = section.substr(0, comma);
    hash = section.substr(comma + 1);
    return stdSpec(curve) != nullptr && curve != "SM2";
}

TEST(EcdsaVectors, SigGenGivesExactSignaturesAndKeys)
{
    int done = 0;
    for (const auto& sec : sections("asymmetric/ECDSA/FIPS_186-3/SigGen.txt", kPerSection)) {
        std::string curve, hash;
        if (!splitSection(sec.first, curve, hash))
            continue;
        for (bool table : {false, true}) {
            Curve c(*stdSpec(curve), table);
            const int room = c.orderLen() + 1;
            for (const qeltest::VectorRecord& v : sec.second) {
                SCOPED_TRACE(v.where() + (table ? " (table)" : ""));
                const std::string e = nistDigest(v.bytes("Msg"), hash, c.orderBits());
                auto msg = num(e, (int)W(e).size() + 1), d = num(v.text("d"), room), k = num(v.text("k"), room);
                BigNum r(room), s(room);
                ASSERT_EQ(qelsGFpECSignDSA(msg->ptr(), d->ptr(), k->ptr(), r.ptr(), s.ptr(), c.ctx(), c.scratch()),
                          qelStsNoErr);
                EXPECT_EQ(r.hex(), norm(v.text("R")));
                EXPECT_EQ(s.hex(), norm(v.text("S")));
                Point q(c);
                ASSERT_EQ(qelsGFpECPublicKey(d->ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
                EXPECT_EQ(q.affine(), norm(v.text("Qx")) + " " + norm(v.text("Qy")));
                QelECCResult verdict = (QelECCResult)-1;
                ASSERT_EQ(qelsGFpECVerifyDSA(msg->ptr(), q, r.ptr(), s.ptr(), &verdict, c.ctx(), c.scratch()),
                          qelStsNoErr);
                EXPECT_EQ(verdict, qelECCResult_Valid);
                EXPECT_TRUE(c.poolsAtRest());
                done++;
            }
        }
    }
    EXPECT_GE(done, 20);
}

TEST(EcdsaVectors, SigVerVerdicts)
{
    int done = 0, failing = 0;
    for (const auto& sec : sections("asymmetric/ECDSA/FIPS_186-3/SigVer.rsp", kPerSection + 2)) {
        std::string curve, hash;
        if (!splitSection(sec.first, curve, hash))
            continue;
        Curve c(*stdSpec(curve), curve == "P-256");
        for (const qeltest::VectorRecord& v : sec.second) {
            SCOPED_TRACE(v.where());
            const std::string e = nistDigest(v.bytes("Msg"), hash, c.orderBits());
            auto msg = num(e, (int)W(e).size() + 1);
            auto r = num(v.text("R"), (int)W(v.text("R")).size() + 1), s = num(v.text("S"), (int)W(v.text("S")).size() + 1);
            Point q(c, v.text("Qx"), v.text("Qy"));
            QelECCResult verdict = (QelECCResult)-1;
            ASSERT_EQ(qelsGFpECVerifyDSA(msg->ptr(), q, r->ptr(), s->ptr(), &verdict, c.ctx(), c.scratch()), qelStsNoErr);
            const bool pass = v.text("Result")[0] == 'P';
            EXPECT_EQ(verdict, pass ? qelECCResult_Valid : qelECCResult_InvalidSignature) << v.text("Result");
            failing += !pass;
            done++;
        }
    }
    EXPECT_GE(done, 20);
    EXPECT_GE(failing, 5);
}

TEST(EcdsaVectors, KeyPairsThroughPublicKey)
{
    /* The file names its curve once, then a section per generation method: the k-th "N"
     * record opens the k-th curve. */
    const char* order[] = {"P-192", "P-224", "P-256", "P-384", "P-521"};
    int curveIndex = -1, taken = 0, done = 0;
    std::unique_ptr<Curve> c;
    for (const qeltest::VectorRecord& v : qeltest::readVectorFile("asymmetric/ECDSA/FIPS_186-3/KeyPair.rsp")) {
        if (v.has("N")) {
            if (++curveIndex >= 5)
                break;
            c.reset(new Curve(*stdSpec(order[curveIndex]), curveIndex % 2 == 0));
            taken = 0;
            continue;
        }
        if (!c || taken++ >= kPerSection)
            continue;
        SCOPED_TRACE(v.where());
        auto d = num(v.text("d"), c->orderLen() + 1);
        Point q(*c);
        ASSERT_EQ(qelsGFpECPublicKey(d->ptr(), q, c->ctx(), c->scratch()), qelStsNoErr);
        EXPECT_EQ(q.affine(), norm(v.text("Qx")) + " " + norm(v.text("Qy")));
        int result = -1;
        EXPECT_EQ(qelsGFpECTstKeyPair(d->ptr(), q, &result, c->ctx(), c->scratch()), qelStsNoErr);
        EXPECT_EQ(result, qelECCResult_Valid);
        done++;
    }
    EXPECT_EQ(curveIndex, 5);
    EXPECT_GE(done, 10);
}

/* Static unified ECDH, both roles: Z = x(dIUT * QCAVS). The failing records are caught where
 * they should be: a peer key that fails validation by the shared-secret functions, a bad own
 * pair by the key-pair test, a changed Z by the comparison. */
void kasFile(const std::string& file)
{
    const std::map<std::string, std::string> curves = {
        {"EA", "P-192"}, {"EB", "P-224"}, {"EC", "P-256"}, {"ED", "P-384"}, {"EE", "P-521"}};
    std::map<std::string, int> seen;
    for (const auto& sec : sections(file, 1 << 30)) {
        const std::string set = sec.first.substr(0, 2);
        if (!curves.count(set) || sec.first.find(" - ") == std::string::npos)
            continue;
        Curve c(*stdSpec(curves.at(set)), set == "EC");
        const int room = c.orderLen() + 1;
        for (const qeltest::VectorRecord& v : sec.second) {
            const std::string result = v.text("Result");
            const int reason = atoi(result.c_str() + 3);
            /* every kind of record, a few of each under the emulator */
            if (seen[set + result.substr(0, 5)]++ >= kPerSection)
                continue;
            SCOPED_TRACE(v.where() + " " + result);
            auto dIut = num(v.text("dsIUT"), room), dCavs = num(v.text("dsCAVS"), room);
            Point qCavs(c, v.text("QsCAVSx"), v.text("QsCAVSy")), qIut(c, v.text("QsIUTx"), v.text("QsIUTy"));
            BigNum z(c.elemLen() + 1), z2(c.elemLen() + 1);
            const QelStatusCode sts = qelsGFpECSharedSecretDH(dIut->ptr(), qCavs, z.ptr(), c.ctx(), c.scratch());
            int own = -1;
            ASSERT_EQ(qelsGFpECTstKeyPair(dIut->ptr(), qIut, &own, c.ctx(), c.scratch()), qelStsNoErr);
            switch (reason) {
            case 1:
            case 2: /* the peer's key is off the curve (or a coordinate is not below p) */
                EXPECT_NE(sts, qelStsNoErr);
                EXPECT_EQ(z.hex(), "00000000");
                break;
            case 5:
            case 6: /* off the curve, or a coordinate not below p (read as infinity) */
                EXPECT_TRUE(own == qelECCResult_InvalidPublicKey || own == qelECCResult_PointAtInfinity) << own;
                EXPECT_NE(qelsGFpECSharedSecretDHC(dCavs->ptr(), qIut, z2.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
                break;
            case 7: /* another d: of another key, or not below n */
                EXPECT_TRUE(own == qelECCResult_InvalidKeyPair || own == qelECCResult_InvalidPrivateKey) << own;
                break;
            case 8:
                ASSERT_EQ(sts, qelStsNoErr);
                EXPECT_NE(z.hex(), norm(v.text("Z")));
                break;
            default: /* 0 and 13 (a Z with leading zero bits) pass, in both directions */
                ASSERT_EQ(sts, qelStsNoErr);
                EXPECT_EQ(z.hex(), norm(v.text("Z")));
                EXPECT_EQ(own, qelECCResult_Valid);
                ASSERT_EQ(qelsGFpECSharedSecretDHC(dCavs->ptr(), qIut, z2.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
                EXPECT_EQ(z2.hex(), z.hex());
            }
            EXPECT_TRUE(c.poolsAtRest());
        }
    }
    EXPECT_EQ(seen.size(), 5u * 8);
}

TEST(EcdhVectors, InitiatorFile) { kasFile("asymmetric/ECDH/KASValidityTest_ECCStaticUnified_NOKC_ZZOnly_init.fax"); }
TEST(EcdhVectors, ResponderFile) { kasFile("asymmetric/ECDH/KASValidityTest_ECCStaticUnified_NOKC_ZZOnly_resp.fax"); }

}  // namespace
