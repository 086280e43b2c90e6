/* Every prime of field_vectors.txt (the fixed primes, small ones and random ones of 2 to 1024
 * bits) against Python's integers: constants, arithmetic, inverse, square root, exponentiation
 * with and without scratch, multi-exponentiation, hash to element and random elements; the
 * pool is back at 0 after every call. */
#include "field_fixture.h"

using namespace fieldtest;

namespace {

// Replays reference records against the library, one prime at a time. The records are read once
// and grouped by prime; for each group run builds a single context and hands each record to the
// check that its keys call for. The context is shared by the records of its group, so a pool
// element left behind by one record shows in the check that follows it. Results are compared as
// hex padded to the field's width, which makes leading zeros count.
struct Section {
    std::string p;
    std::vector<qeltest::VectorRecord> records;
};

// The file is parsed on the first call; later calls answer the same vector, so references into it
// stay valid for the whole run.
const std::vector<Section>& sections()
{
    static std::vector<Section> all = [] {
        std::vector<Section> out;
        for (const auto& rec : qeltest::readVectorPath(FIELD_VECTORS)) {
            // Skips the equals sign and the blank after it: "p = 7" has the sign at index 2, and
            // the text from index 4 is "7".
            const std::string p = rec.section.substr(rec.section.find('=') + 2);
            // Only the latest group is compared, so records of a prime join one section when they
            // stand next to each other in the file.
            if (out.empty() || out.back().p != p)
                out.push_back({p, {}});
            out.back().records.push_back(rec);
        }
        return out;
    }();
    return all;
}

/* The generator of the reference: word i is (i + 1) * 0x9E3779B9, bits above nBits cleared. */
QelStatusCode patternBits(uint32_t* pRand, int nBits, void*)
{
    const int words = (nBits + 31) / 32;
    for (int i = 0; i < words; i++)
        pRand[i] = (uint32_t)(i + 1) * 0x9E3779B9u;
    // A whole number of words needs no mask, and the formula would give 0 there and clear the top
    // word. For 130 bits the remainder is 2, and the mask 3 keeps two bits of word 4.
    if (nBits % 32)
        pRand[words - 1] &= (1u << (nBits % 32)) - 1;
    return qelStsNoErr;
}

class FieldVectors : public ::testing::Test {
protected:
    // A failed ASSERT inside a check leaves that check only, and the loop goes on with the next
    // record; a context that was not made ends the run before the engine is touched.
    void run(const Section& s)
    {
        Field f(s.p);
        ASSERT_EQ(f.status(), qelStsNoErr) << s.p;
        for (const auto& rec : s.records) {
            SCOPED_TRACE(rec.where());
            // The keys tested are those that tell the kinds apart: A stands in both arithmetic and
            // power records, so it could not serve.
            if (rec.has("Qnr"))
                constants(f, rec);
            else if (rec.has("Add"))
                arithmetic(f, rec);
            else if (rec.has("E"))
                power(f, rec);
            else if (rec.has("E0"))
                multiPower(f, rec);
            else if (rec.has("Alg"))
                hash(f, rec);
            else if (rec.has("Rand"))
                random(f, rec);
            EXPECT_EQ(f.poolUsed(), 0);
        }
        EXPECT_TRUE(f.guardIntact());
    }

    void constants(Field& f, const qeltest::VectorRecord& rec)
    {
        gsModEngine* e = f.engine();
        Words qnr(f.n());
        gs_mont_decode(qnr.data(), e->pQnr, e);
        char buf[32];
        // N expects hex, so the number is printed as hex first; 16 digits at most fit the buffer.
        snprintf(buf, sizeof buf, "%llx", rec.number("Qnr"));
        EXPECT_EQ(H(qnr), N(buf, f.n())) << "non-residue";
        // The modulus is odd, so shifting right by one gives (p - 1) / 2: 7 becomes 3. The shift
        // runs on a copy because the engine's own modulus must not change.
        Words half = fit(H(e->pModulus, f.n()), f.n());
        cpLSR_BNU(half.data(), half.data(), f.n(), 1);
        EXPECT_EQ(H(e->pHalfModulus, f.n()), H(half));
        EXPECT_EQ(e->modLen32, e->modLen);
        // Pool elements are one word longer than the modulus.
        EXPECT_EQ(e->peLen, e->modLen + 1);
        EXPECT_EQ(e->poolLen, GFP_POOL);
    }

    void arithmetic(Field& f, const qeltest::VectorRecord& rec)
    {
        const int n = f.n();
        Elem a(f, rec.text("A")), b(f, rec.text("B")), r(f);
        ASSERT_EQ(qelsGFpAdd(a, b, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("Add"), n)) << "add";
        ASSERT_EQ(qelsGFpSub(a, b, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("Sub"), n)) << "sub";
        ASSERT_EQ(qelsGFpMul(a, b, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("Mul"), n)) << "mul";
        ASSERT_EQ(qelsGFpSqr(a, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("Sqr"), n)) << "sqr";
        ASSERT_EQ(qelsGFpNeg(a, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("Neg"), n)) << "neg";
        // An empty text marks a value without an inverse, which modulo a prime is zero alone.
        if (rec.text("Inv").empty()) {
            EXPECT_EQ(qelsGFpInv(a, r, f.ctx()), qelStsDivByZeroErr);
        } else {
            ASSERT_EQ(qelsGFpInv(a, r, f.ctx()), qelStsNoErr);
            EXPECT_EQ(r.hex(), N(rec.text("Inv"), n)) << "inverse";
        }
        const QelStatusCode sqrt = qelsGFpSqrt(a, r, f.ctx());
        if (rec.text("Sqrt") == "none") {
            EXPECT_EQ(sqrt, qelStsQuadraticNonResidueErr);
        } else {
            EXPECT_EQ(sqrt, qelStsNoErr);
            // A nonzero square has two roots, x and p - x. The comparison accepts one of them, so
            // the choice of root is part of what is tested.
            EXPECT_EQ(r.hex(), N(rec.text("Sqrt"), n)) << "square root";
        }
        conversions(f, a, rec.text("A"));
    }

    /* Words, big number and octet string of a value, there and back. */
    void conversions(Field& f, Elem& a, const std::string& hex)
    {
        const int n = f.n();
        Elem r(f);
        auto bn = bigNum(hex);
        ASSERT_EQ(qelsGFpSetElementRegular(bn->ptr(), r, f.ctx()), qelStsNoErr);
        // Comparing the stored words is stricter than comparing decoded values: both routes must
        // end in the same representation.
        EXPECT_EQ(r.raw(), a.raw());
        const int bytes = gfpPrimeBytes(f.engine());
        std::vector<uint8_t> str((size_t)bytes, 0x55);
        ASSERT_EQ(qelsGFpGetElementOctString(a, str.data(), bytes, f.ctx()), qelStsNoErr);
        // The hex of n words has 8 * n digits and the string 2 * bytes, so the surplus leading
        // digits are cut: with 521 bits, 136 - 132 = 4.
        EXPECT_EQ(qeltest::toHex(str), N(hex, n).substr(8 * n - 2 * bytes));
        // r already holds the right value from the big-number route; without clearing it, a
        // conversion that wrote nothing would pass.
        r.set("0");
        ASSERT_EQ(qelsGFpSetElementOctString(str.data(), bytes, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.raw(), a.raw());
    }

    void power(Field& f, const qeltest::VectorRecord& rec)
    {
        const int n = f.n();
        const std::string want = N(rec.text("Y"), n);
        Elem a(f, rec.text("A")), r(f);
        auto e = bigNum(rec.text("E"));
        const int eBits = bitsOf(W(rec.text("E")));
        int size = 0;
        // A zero exponent has no bits, but the size is then asked for one.
        ASSERT_EQ(qelsGFpScratchBufferSize(1, eBits ? eBits : 1, f.ctx(), &size), qelStsNoErr);
        qeltest::Placed scratch(size, 5);
        ASSERT_EQ(qelsGFpExp(a, e->ptr(), r, f.ctx(), nullptr), qelStsNoErr);
        EXPECT_EQ(r.hex(), want) << "no scratch";
        ASSERT_EQ(qelsGFpExp(a, e->ptr(), r, f.ctx(), scratch.bytes()), qelStsNoErr);
        EXPECT_EQ(r.hex(), want) << "scratch";
        EXPECT_TRUE(scratch.guardIntact());
        // Comes last because the result replaces the base that the two calls before it need.
        ASSERT_EQ(qelsGFpExp(a, e->ptr(), a, f.ctx(), scratch.bytes()), qelStsNoErr);
        EXPECT_EQ(a.hex(), want) << "in place";
    }

    void multiPower(Field& f, const qeltest::VectorRecord& rec)
    {
        const int n = f.n();
        // Elements are held by pointer so that the addresses collected in pa stay good while this
        // vector grows.
        std::vector<std::unique_ptr<Elem>> a;
        std::vector<std::unique_ptr<bntest::BigNum>> e;
        std::vector<const _cpGFpElement*> pa;
        std::vector<const _cpBigNum*> pe;
        // Starts at 1 so that the size request stays valid when the exponents are zero.
        int maxBits = 1;
        // Pairs are numbered from 0 without gaps; the first missing A ends the list.
        for (int i = 0; rec.has("A" + std::to_string(i)); i++) {
            a.emplace_back(new Elem(f, rec.text("A" + std::to_string(i))));
            e.push_back(bigNum(rec.text("E" + std::to_string(i))));
            pa.push_back(a.back()->ptr());
            pe.push_back(e.back()->ptr());
            // One scratch size covers all the exponents, so it has to follow the longest.
            maxBits = std::max(maxBits, bitsOf(W(rec.text("E" + std::to_string(i)))));
        }
        const int items = (int)pa.size();
        const std::string want = N(rec.text("Y"), n);
        int size = 0;
        ASSERT_EQ(qelsGFpScratchBufferSize(items, maxBits, f.ctx(), &size), qelStsNoErr);
        qeltest::Placed scratch(size, 7);
        Elem r(f);
        ASSERT_EQ(qelsGFpMultiExp(pa.data(), pe.data(), items, r, f.ctx(), scratch.bytes()), qelStsNoErr);
        EXPECT_EQ(r.hex(), want) << "scratch";
        EXPECT_TRUE(scratch.guardIntact());
        ASSERT_EQ(qelsGFpMultiExp(pa.data(), pe.data(), items, r, f.ctx(), nullptr), qelStsNoErr);
        EXPECT_EQ(r.hex(), want) << "no scratch";
        /* R in place of a base: the first without scratch, the last with */
        const std::string first = a[0]->raw();
        ASSERT_EQ(qelsGFpMultiExp(pa.data(), pe.data(), items, a[0]->ptr(), f.ctx(), nullptr), qelStsNoErr);
        EXPECT_EQ(a[0]->hex(), want) << "over the first base";
        // The call above replaced base 0 with the result. Its saved Montgomery words go straight
        // back, since the next call needs the original base; with a single item that base is also
        // the last one.
        memcpy(a[0]->words(), W(first).data(), 4 * (size_t)n);
        ASSERT_EQ(qelsGFpMultiExp(pa.data(), pe.data(), items, a[items - 1]->ptr(), f.ctx(), scratch.bytes()),
                  qelStsNoErr);
        EXPECT_EQ(a[items - 1]->hex(), want) << "over the last base";
    }

    void hash(Field& f, const qeltest::VectorRecord& rec)
    {
        Elem r(f);
        const qeltest::Bytes msg = rec.bytes("Msg");
        // An empty message goes in as a null pointer with length 0, which the hash must accept.
        const uint8_t* p = msg.empty() ? nullptr : msg.data();
        ASSERT_EQ(qelsGFpSetElementHash(p, (int)msg.size(), r, f.ctx(), (QelHashAlgorithm)rec.number("Alg")),
                  qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("H"), f.n()));
    }

    void random(Field& f, const qeltest::VectorRecord& rec)
    {
        Elem r(f);
        // The generator gives the same bits on each call, so even a random element has one
        // expected value.
        ASSERT_EQ(qelsGFpSetElementRandom(r, f.ctx(), patternBits, nullptr), qelStsNoErr);
        EXPECT_EQ(r.hex(), N(rec.text("Rand"), f.n()));
    }
};

TEST_F(FieldVectors, EveryPrime)
{
    // A lost or shortened vector file would otherwise let the loop pass with little or nothing
    // tested.
    ASSERT_GE(sections().size(), 38u);
    for (const Section& s : sections()) {
        SCOPED_TRACE("p = " + s.p);
        run(s);
        // A fatal failure in run returns from run only, so this test has to stop itself.
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
