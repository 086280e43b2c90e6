// The curve parameters: "ECCType" and "feBitSize" by family, their texts, the values they
// refuse, and "differentComponent".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suites/ecc_params.h"

namespace {

const std::vector<std::string> kPrimeNames = {"ECCP112r1", "ECCP112r2", "ECCP128r1", "ECCP128r2", "ECCP160r1",
                                              "ECCP160r2", "ECCP192r1", "ECCP224r1", "ECCP256r1", "ECCP384r1",
                                              "ECCP521r1", "TPM_BN_P256", "SM2"};
// Entry i belongs to name i. The order is not numeric at the end: TPM_BN_P256 is 0x1000C and comes
// before SM2, 0x1000B.
const std::vector<int> kPrimeTypes = {0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x10005, 0x10006,
                                      0x10007, 0x10008, 0x10009, 0x1000A, 0x1000C, 0x1000B};
const std::vector<std::string> kBinaryNames = {
    "ECCB113r1", "ECCB113r2", "ECCB131r1", "ECCB131r2", "ECCB163r1", "ECCB163r2", "ECCB193r1", "ECCB193r2", "ECCB233r1",
    "ECCB283r1", "ECCB409r1", "ECCB571r1", "ECCB163k1", "ECCB233k1", "ECCB239k1", "ECCB283k1", "ECCB409k1", "ECCB571k1"};
// Two number ranges in one family: the twelve "r" curves count from 0x20000 and the six "k" curves
// from 0x40000, in the order of kBinaryNames.
const std::vector<int> kBinaryTypes = {0x20000, 0x20001, 0x20002, 0x20003, 0x20004, 0x20005,
                                       0x20006, 0x20007, 0x20008, 0x20009, 0x2000A, 0x2000B,
                                       0x40000, 0x40001, 0x40002, 0x40003, 0x40004, 0x40005};

// The values the parameter runs through, and the text of each.
template <class Parm>
void walk(Parm& parm, std::vector<int>* values, std::vector<std::string>* texts)
{
    // Cleared first because callers reuse the same vectors for several parameters; a parameter
    // with no first value leaves both empty.
    values->clear();
    texts->clear();
    for (bool more = parm.firstValue(); more; more = parm.nextValue()) {
        values->push_back((int)parm.value());
        texts->push_back(parm.valueString().c_str());
    }
}

// The function name given to init selects the family, and addAll then fills the list from it. Kind
// 0 is prime and 1 is binary; a name with neither ECCP nor ECCB, such as qelsAddPoint, gets the
// binary lists.
TEST(CurveParameters, ByFamily)
{
    const struct {
        const char* function;
        int kind;
        std::vector<int> types;
        std::vector<std::string> names;
        std::vector<int> sizes;
    } cases[] = {
        {"qelsECCPAddPoint", 0, kPrimeTypes, kPrimeNames, {112, 128, 160, 192, 224, 256, 384, 521}},
        {"qelsECCBAddPoint", 1, kBinaryTypes, kBinaryNames, {113, 131, 163, 193, 233, 283, 409, 571}},
        {"qelsAddPoint", 1, kBinaryTypes, kBinaryNames, {113, 131, 163, 193, 233, 283, 409, 571}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        cpECCTypeItr type;
        cpECCBitSizeItr size;
        // No family is chosen until init, which the -1 shows.
        EXPECT_EQ(-1, type.curveKind);
        EXPECT_EQ(-1, size.curveKind);
        for (int run = 0; run < 2; ++run) {  // a second start gives the same lists
            type.init(c.function);
            type.addAll();
            size.init(c.function);
            size.addAll();
            EXPECT_EQ(c.kind, type.curveKind);
            EXPECT_EQ(c.kind, size.curveKind);
            EXPECT_STREQ("ECCType", type.name().c_str());
            EXPECT_STREQ("ECCType", type.m_comment.c_str());
            EXPECT_STREQ("feBitSize", size.name().c_str());

            std::vector<int> values;
            std::vector<std::string> texts;
            walk(type, &values, &texts);
            EXPECT_EQ(c.types, values);
            EXPECT_EQ(c.names, texts);
            walk(size, &values, &texts);
            EXPECT_EQ(c.sizes, values);
            // One sample shows that a size's text is its plain decimal number: index 5 is 256 for
            // the prime family and 283 for the binary one.
            EXPECT_EQ(std::to_string(c.sizes[5]), texts[5]);
        }
        // Values outside the family are refused, the family's own taken.
        const int foreignType = c.kind == 0 ? 0x20000 : 0x10000;
        // The neighbours just outside each range: 0x1000D follows the last prime type, 0x2000C and
        // 0x40006 follow the last of the two binary ranges, and 0xFFFF precedes the first prime
        // type. The foreign type is the first one of the other family.
        for (int refused : {0x1000D, 0x2000C, 0x40006, 0xFFFF, foreignType})
            type.add((QelsECType)refused);
        // 239 is refused even by the binary family, although ECCB239k1 is among its types: the
        // size list has no entry for that curve. 113 and 112 are each valid only in the other
        // family.
        for (int refused : {100, 239, c.kind == 0 ? 113 : 112})
            size.add(refused);
        // The refused values left the lists as addAll made them: 13 prime or 18 binary types, and
        // 8 sizes.
        EXPECT_EQ((int)c.types.size(), type.size());
        EXPECT_EQ(8, size.size());
        // Duplicates are accepted: index 3 is already in each list, yet adding it again grows the
        // prime types from 13 to 14 and the sizes from 8 to 9.
        type.add((QelsECType)c.types[3]);
        size.add(c.sizes[3]);
        EXPECT_EQ((int)c.types.size() + 1, type.size());
        EXPECT_EQ(9, size.size());
    }
}

// A name is read back by a case-blind prefix; a size outside the family is not accepted.
TEST(CurveParameters, TextsReadBack)
{
    cpECCTypeItr type;
    // No addAll here: reading a text back needs the family from init but not a filled list.
    type.init("qelsECCPCheckPoint");
    // Named objects, because the outcome of a conversion is read afterwards from m_convError of
    // the text itself. The last one is a valid name, but of the binary family.
    tbString sm2("sm2"), bn("tpm"), p521("eccp521"), none("ECCB113r1");
    EXPECT_EQ(0x1000B, (int)type.stringToValue(sm2));
    EXPECT_EQ(0x1000C, (int)type.stringToValue(bn));
    EXPECT_EQ(0x1000A, (int)type.stringToValue(p521));
    EXPECT_FALSE(sm2.m_convError || bn.m_convError || p521.m_convError);
    type.stringToValue(none);
    EXPECT_TRUE(none.m_convError);

    cpECCBitSizeItr size;
    size.init("qelsECCPCheckPoint");
    tbString ok("384"), refused("383");
    EXPECT_EQ(384, size.stringToValue(ok));
    EXPECT_FALSE(ok.m_convError);
    size.stringToValue(refused);
    EXPECT_TRUE(refused.m_convError);
}

// Before init a parameter counts as binary.
TEST(CurveParameters, BeforeInitBinary)
{
    cpECCTypeItr type;
    // ECCP256r1 is dropped and ECCB571k1 kept, so one entry remains; the sizes below follow suit,
    // with 256 dropped and 571 kept.
    type.add((QelsECType)0x10008);
    type.add((QelsECType)0x40005);
    cpECCBitSizeItr size;
    size.add(256);
    size.add(571);
    // Asserted rather than expected, since the next line dereferences begin(), which an empty list
    // could not allow.
    ASSERT_EQ(1, type.size());
    EXPECT_EQ(0x40005, (int)*type.begin());
    ASSERT_EQ(1, size.size());
    EXPECT_EQ(571, *size.begin());
}

TEST(CurveParameters, DifferentComponent)
{
    tbMapIterator<int> diff;
    for (int run = 0; run < 2; ++run) {
        // The same iterator is set up twice: the second call must replace the values, as appending
        // would give 0, 1, 0, 1.
        cpDifferentComponentInit(diff);
        EXPECT_STREQ("differentComponent", diff.name().c_str());
        std::vector<int> values;
        std::vector<std::string> texts;
        walk(diff, &values, &texts);
        EXPECT_EQ((std::vector<int>{0, 1}), values);
        EXPECT_EQ((std::vector<std::string>{"X", "Y"}), texts);
    }
}

}  // namespace
