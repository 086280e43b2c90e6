/* Triple DES against the NIST CAVP files: the SP 800-20 known-answer tables (variable text,
 * variable key, permutation operation, substitution table, inverse permutation; one key used
 * three times, so single DES) and the multi-block message tests with two and three keys. */
#include <functional>
#include <string>
#include "tdes_fixture.h"

using namespace tdestest;

namespace {

/* Runs one record through the mode in the record's direction; the IV (if any) is a copy. */
using ModeRun = std::function<QelStatusCode(const Bytes& in, Bytes& out, const TdesKeys& k, Bytes& iv, bool enc)>;

// Reads the eight files of one mode and hands each record to run, with input and expected output
// chosen by the record's section. A failed ASSERT returns from this function only, so a caller
// that loops, as the CFB test does, goes on with its next set.
void checkFiles(const std::string& folder, const std::string& prefix, const ModeRun& run)
{
    int records = 0;
    for (const char* kind : {"vartext", "varkey", "permop", "subtab", "invperm", "MMT1", "MMT2", "MMT3"}) {
        // For example ciphers/3DES/ECB/TECBvartext.rsp.
        const std::string file = "ciphers/3DES/" + folder + "/" + prefix + kind + ".rsp";
        for (const auto& r : qeltest::readVectorFile(file)) {
            const bool enc = r.section == "ENCRYPT";
            // KEYs is one value for all three keys; records without it name them separately.
            const Bytes k1 = r.bytes(r.has("KEYs") ? "KEYs" : "KEY1");
            // A missing KEY2 or KEY3 falls back to the first key. With all three equal, the first
            // two stages cancel and single DES is left.
            const TdesKeys keys(k1, r.has("KEY2") ? r.bytes("KEY2") : k1, r.has("KEY3") ? r.bytes("KEY3") : k1);
            const Bytes plain = r.bytes("PLAINTEXT"), cipher = r.bytes("CIPHERTEXT");
            // Made anew for each record, so a mode that writes its register back cannot affect the
            // next one. ECB records have no IV and the ECB callback ignores these 8 bytes.
            Bytes iv = r.has("IV") ? r.bytes("IV") : Bytes(8);
            const Bytes& in = enc ? plain : cipher;
            Bytes out(in.size());
            ASSERT_EQ(qelStsNoErr, run(in, out, keys, iv, enc)) << r.where();
            ASSERT_EQ(toHex(enc ? cipher : plain), toHex(out)) << r.where();
            records++;
        }
    }
    // Catches files that read as nearly empty, which would otherwise pass without testing much.
    EXPECT_GT(records, 500) << folder << " " << prefix;
}

}  // namespace

TEST(TdesVectors, ECB)
{
    checkFiles("ECB", "TECB", [](const Bytes& in, Bytes& out, const TdesKeys& k, Bytes&, bool enc) {
        auto fn = enc ? qelsTDESEncryptECB : qelsTDESDecryptECB;
        return fn(in.data(), out.data(), (int)in.size(), k.k1.ctx, k.k2.ctx, k.k3.ctx, 2);
    });
}

TEST(TdesVectors, CBC)
{
    checkFiles("CBC", "TCBC", [](const Bytes& in, Bytes& out, const TdesKeys& k, Bytes& iv, bool enc) {
        const Bytes ivBefore = iv;
        auto fn = enc ? qelsTDESEncryptCBC : qelsTDESDecryptCBC;
        QelStatusCode sts = fn(in.data(), out.data(), (int)in.size(), k.k1.ctx, k.k2.ctx, k.k3.ctx, iv.data(), 2);
        EXPECT_EQ(ivBefore, iv) << "CBC leaves the IV unchanged";
        return sts;
    });
}

TEST(TdesVectors, CFB8AndCFB64)
{
    // The segment is given in bytes and the file names count bits: 1 is CFB8, 8 is CFB64.
    for (int seg : {1, 8}) {
        checkFiles("CFB", seg == 1 ? "TCFB8" : "TCFB64",
                   [seg](const Bytes& in, Bytes& out, const TdesKeys& k, Bytes& iv, bool enc) {
                       const Bytes ivBefore = iv;
                       auto fn = enc ? qelsTDESEncryptCFB : qelsTDESDecryptCFB;
                       QelStatusCode sts = fn(in.data(), out.data(), (int)in.size(), seg, k.k1.ctx, k.k2.ctx,
                                              k.k3.ctx, iv.data(), 2);
                       EXPECT_EQ(ivBefore, iv) << "CFB leaves the IV unchanged";
                       return sts;
                   });
    }
}

TEST(TdesVectors, OFB)
{
    // Unlike the CBC and CFB callbacks, this one does not compare the IV afterwards, because OFB
    // writes its register back into it.
    checkFiles("OFB", "TOFB", [](const Bytes& in, Bytes& out, const TdesKeys& k, Bytes& iv, bool enc) {
        auto fn = enc ? qelsTDESEncryptOFB : qelsTDESDecryptOFB;
        return fn(in.data(), out.data(), (int)in.size(), 8, k.k1.ctx, k.k2.ctx, k.k3.ctx, iv.data());
    });
}
