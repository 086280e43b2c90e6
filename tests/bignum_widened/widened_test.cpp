/* Every export that takes a big number gives for a record whose size counts zero words above its
 * value (1 <= size <= room: no export writes one, but a caller's own code may) what it gives for
 * the normalised record: the same status, the same values in every number, the same contexts
 * and outputs, and nothing written past a record. Each row of the export table runs with its
 * numbers normalised, then with one number at a time widened to one word more and to its room,
 * then with every number widened to its room. Every number lies in memory of exactly the bytes
 * its size query gives with guard bytes behind, and so does every record of the World.
 *
 * The exception: a private key or scalar that a curve export works on over the order's words in
 * constant time is read over its size as given, and a size past the order's words is refused on
 * the size alone, as for a longer key. Rows beside the table's show keys shorter than the order
 * taken as their values at every size up to its words. */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "bignum_records/export_table.h"

namespace {

using bnrecords::Number;
using bnrecords::Numbers;
using bnrecords::Record;
using bnrecords::Row;
using bnrecords::World;

/* A big number in memory of exactly its size query's bytes (support/placed.h), one byte past a
 * 64-byte boundary. */
class PlacedNumber {
public:
    PlacedNumber(const Number& n) : n_(n), mem_(bytes(n.room)) { reset(); }

    /* The number as the table gives it, normalised. */
    void reset()
    {
        EXPECT_EQ(qelsBigNumInit(n_.room, ptr()), qelStsNoErr);
        EXPECT_EQ(bntest::setHex(ptr(), n_.value), qelStsNoErr);
    }
    /* The size counting zero words up to `size`. */
    void widen(int size)
    {
        ASSERT_LE(size, st()->room);
        for (int i = st()->size; i < size; i++)
            st()->number[i] = 0;
        st()->size = size;
    }
    _cpBigNum* ptr() { return mem_.as<_cpBigNum>(); }
    _cpBigNum* st() { return BN_STATE(ptr()); }
    int room() const { return n_.room; }
    /* The value, signed hex of its significant words. */
    std::string value()
    {
        const int len = cpTrimLen_BNU(st()->number, st()->size);
        return (st()->sign == qelBigNumNegative ? "-" : "") + bntest::H(st()->number, len);
    }
    bool guardIntact() const { return mem_.guardIntact(); }

private:
    static int bytes(int room)
    {
        int size = 0;
        EXPECT_EQ(qelsBigNumGetSize(room, &size), qelStsNoErr);
        return size;
    }
    Number n_;
    qeltest::Placed mem_;
};

/* What a call leaves: its status, the values of its numbers, and the World's records and
 * results. */
struct Outcome {
    QelStatusCode sts;
    std::vector<std::string> numbers;
    std::vector<std::vector<uint8_t>> world;
    std::vector<uint8_t> results;
};

std::vector<std::vector<uint8_t>> recordBytes(World& w)
{
    std::vector<std::vector<uint8_t>> all;
    for (Record* r : w.records())
        all.emplace_back(r->data(), r->data() + r->size());
    return all;
}

std::vector<uint8_t> resultBytes(const World& w)
{
    const uint8_t* p = (const uint8_t*)&w.results;
    return std::vector<uint8_t>(p, p + sizeof w.results);
}

/* The World as a row found it, put back before each of its calls. */
struct Start {
    std::vector<std::vector<uint8_t>> world;
    std::vector<uint8_t> results, random;
    explicit Start(World& w) : world(recordBytes(w)), results(resultBytes(w)), random(w.randomState()) {}
    void put(World& w) const
    {
        const std::vector<Record*> records = w.records();
        for (size_t i = 0; i < records.size(); i++)
            memcpy(records[i]->data(), world[i].data(), world[i].size());
        memcpy(&w.results, results.data(), results.size());
        w.setRandomState(random);
    }
};

/* The arguments of the curve exports that a size past the order's words (P-256: 8) refuses, on
 * the size alone: the private keys and scalars they read in constant time. `verdict` reads the
 * answer of the key-pair tests, which refuse with a verdict instead of a status. The DL
 * exports read a private key past R's words as its value, like every other number. */
struct KeyArguments {
    std::string exportName;
    std::set<size_t> numbers;
    int words;
    QelStatusCode sts;
    int (*verdict)(const World::Results&);
};

int tstKeyPairResult(const World::Results& r) { return r.result; }
int validateKeyPairResult(const World::Results& r) { return (int)r.ecResult; }

const std::vector<KeyArguments>& keyArguments()
{
    const QelStatusCode K = qelStsIvalidPrivateKey, ok = qelStsNoErr;
    static const std::vector<KeyArguments> all = {
        {"qelsGFpECMulPoint", {0}, 8, qelStsBadArgErr, nullptr},
        {"qelsGFpECPublicKey", {0}, 8, K, nullptr},
        {"qelsGFpECTstKeyPair", {0}, 8, ok, tstKeyPairResult},
        {"qelsGFpECSharedSecretDH", {0}, 8, K, nullptr},
        {"qelsGFpECSharedSecretDHC", {0}, 8, K, nullptr},
        {"qelsGFpECSignDSA", {1, 2}, 8, K, nullptr},
        {"qelsGFpECSignNR", {1, 2}, 8, K, nullptr},
        {"qelsGFpECSignSM2", {1, 2}, 8, K, nullptr},
        {"qelsECCPMulPointScalar", {0}, 8, qelStsBadArgErr, nullptr},
        {"qelsECCPPublicKey", {0}, 8, K, nullptr},
        {"qelsECCPValidateKeyPair", {0}, 8, ok, validateKeyPairResult},
        {"qelsECCPSharedSecretDH", {0}, 8, K, nullptr},
        {"qelsECCPSharedSecretDHC", {0}, 8, K, nullptr},
        {"qelsECCPSetKeyPair", {0}, 8, qelStsRangeErr, nullptr},
        {"qelsECCPSignDSA", {1}, 8, K, nullptr},
        {"qelsECCPSignNR", {1}, 8, K, nullptr},
        {"qelsECCPSignSM2", {1, 2}, 8, K, nullptr},
    };
    return all;
}

/* The key argument whose size here lies past its words, or null when the call must act as
 * normalised. */
const KeyArguments* pastKeyWords(const Row& row, const std::vector<int>& sizes)
{
    const std::string name = std::string(row.name).substr(0, std::string(row.name).find(','));
    for (const KeyArguments& k : keyArguments())
        if (k.exportName == name)
            for (size_t i : k.numbers)
                if (sizes[i] > k.words)
                    return &k;
    return nullptr;
}

/* Rows beside the table's, run after them: operands of the Montgomery exports in records of more
 * words than the modulus (8), and curve keys and scalars shorter than the order, in records of
 * a word more, so that their sizes may count zero words up to the order's words and past them.
 * The last row stores a pair that none after it reads. */
std::vector<Row> moreRows(World& w)
{
    const QelStatusCode ok = qelStsNoErr;
    auto pt = [](Record& r) { return r.as<_cpGFpECPoint>(); };
    auto mont = [&w] { return w.mont.as<_cpMontgomery>(); };
    uint8_t* sc = w.scratch.data();
    const Number a = {12, "123456789abcdef"}, b = {12, "fedcba987"}, out12 = {12, "0"};
    const Number key = {9, "1d"}, other = {9, "b"}, out = {9, "0"};
    const Number digest = {9, "af2bdbe1aa9b6ec1e2ade1d694f41fc71a831d0268e9891562113d8a62add1bf"};
    return {
        {"qelsMontForm, long records", {a, out12}, [=](Numbers n) { return qelsMontForm(n[0], mont(), n[1]); }, ok},
        {"qelsMontMul, long records", {a, b, out12},
         [=](Numbers n) { return qelsMontMul(n[0], n[1], mont(), n[2]); }, ok},
        {"qelsMontExp, long records", {a, b, out12},
         [=](Numbers n) { return qelsMontExp(n[0], n[1], mont(), n[2]); }, ok},
        {"qelsGFpECMulPoint, a short scalar", {key},
         [&w, pt, sc](Numbers b) { return qelsGFpECMulPoint(w.gPoint(), b[0], pt(w.pointR), w.ec(), sc); }, ok},
        {"qelsGFpECPublicKey, a short key", {key},
         [&w, pt, sc](Numbers b) { return qelsGFpECPublicKey(b[0], pt(w.pointR), w.ec(), sc); }, ok},
        {"qelsGFpECTstKeyPair, a short key", {key},
         [&w, sc](Numbers b) { return qelsGFpECTstKeyPair(b[0], w.qPoint(), &w.results.result, w.ec(), sc); }, ok},
        {"qelsGFpECSharedSecretDH, a short key", {key, out},
         [&w, sc](Numbers b) { return qelsGFpECSharedSecretDH(b[0], w.qPoint(), b[1], w.ec(), sc); }, ok},
        {"qelsGFpECSharedSecretDHC, a short key", {key, out},
         [&w, sc](Numbers b) { return qelsGFpECSharedSecretDHC(b[0], w.qPoint(), b[1], w.ec(), sc); }, ok},
        {"qelsGFpECSignDSA, short keys", {digest, key, other, out, out},
         [&w, sc](Numbers b) { return qelsGFpECSignDSA(b[0], b[1], b[2], b[3], b[4], w.ec(), sc); }, ok},
        {"qelsGFpECSignNR, short keys", {digest, key, other, out, out},
         [&w, sc](Numbers b) { return qelsGFpECSignNR(b[0], b[1], b[2], b[3], b[4], w.ec(), sc); }, ok},
        {"qelsGFpECSignSM2, short keys", {digest, key, other, out, out},
         [&w, sc](Numbers b) { return qelsGFpECSignSM2(b[0], b[1], b[2], b[3], b[4], w.ec(), sc); }, ok},
        {"qelsECCPMulPointScalar, a short scalar", {key},
         [&w, pt](Numbers b) { return qelsECCPMulPointScalar(pt(w.eccpG), b[0], pt(w.eccpR), w.eccp()); }, ok},
        {"qelsECCPPublicKey, a short key", {key},
         [&w, pt](Numbers b) { return qelsECCPPublicKey(b[0], pt(w.eccpR), w.eccp()); }, ok},
        {"qelsECCPSharedSecretDH, a short key", {key, out},
         [&w, pt](Numbers b) { return qelsECCPSharedSecretDH(b[0], pt(w.eccpQ), b[1], w.eccp()); }, ok},
        {"qelsECCPSignDSA, a short key", {digest, key, out, out},
         [&w](Numbers b) { return qelsECCPSignDSA(b[0], b[1], b[2], b[3], w.eccp()); }, ok},
        {"qelsECCPSignSM2, short keys", {digest, key, other, out, out},
         [&w](Numbers b) { return qelsECCPSignSM2(b[0], b[1], b[2], b[3], b[4], w.eccp()); }, ok},
        {"qelsECCPSetKeyPair, a short key", {key},
         [&w, pt](Numbers b) { return qelsECCPSetKeyPair(b[0], pt(w.eccpQ), 1, w.eccp()); }, ok},
    };
}

/* Runs one row in every widening against its normalised call. */
void checkRow(World& w, const Row& row)
{
    SCOPED_TRACE(row.name);
    std::vector<std::unique_ptr<PlacedNumber>> numbers;
    std::vector<_cpBigNum*> ptrs;
    for (const Number& n : row.numbers) {
        numbers.emplace_back(new PlacedNumber(n));
        ptrs.push_back(numbers.back()->ptr());
    }
    const Start start(w);
    /* The call with the numbers at these sizes (0: normalised); every guard checked. */
    auto call = [&](const std::vector<int>& sizes, const std::string& what) {
        start.put(w);
        for (size_t i = 0; i < numbers.size(); i++) {
            numbers[i]->reset();
            if (sizes[i])
                numbers[i]->widen(sizes[i]);
        }
        Outcome o;
        o.sts = row.call(ptrs.data());
        for (size_t i = 0; i < numbers.size(); i++) {
            o.numbers.push_back(numbers[i]->value());
            EXPECT_TRUE(numbers[i]->guardIntact()) << what << ": written past number " << i;
        }
        for (Record* r : w.records())
            EXPECT_TRUE(r->guardIntact()) << what << ": written past a record";
        o.world = recordBytes(w);
        o.results = resultBytes(w);
        return o;
    };

    const std::vector<int> normalised(numbers.size(), 0);
    const Outcome want = call(normalised, "normalised");
    ASSERT_EQ(want.sts, row.valid);
    const Start after(w);

    /* each number alone at one word more and at its room, then all at their rooms */
    std::vector<std::vector<int>> widenings;
    for (size_t i = 0; i < numbers.size(); i++) {
        const int size = numbers[i]->st()->size, room = numbers[i]->room();
        for (int s : {size + 1, room})
            if (s > size && s <= room && (widenings.empty() || widenings.back()[i] != s)) {
                widenings.push_back(normalised);
                widenings.back()[i] = s;
            }
    }
    std::vector<int> all;
    for (const auto& n : numbers)
        all.push_back(n->room());
    widenings.push_back(all);

    for (const std::vector<int>& sizes : widenings) {
        std::string what = "sizes";
        for (int s : sizes)
            what += " " + std::to_string(s);
        const Outcome got = call(sizes, what);
        if (const KeyArguments* k = pastKeyWords(row, sizes)) {
            /* refused (in constant time: the work may run), no number written */
            EXPECT_EQ(got.sts, k->sts) << what;
            if (k->verdict) {
                EXPECT_EQ(k->verdict(w.results), qelECCResult_InvalidPrivateKey) << what;
            }
            for (size_t i = 0; i < numbers.size(); i++)
                EXPECT_EQ(got.numbers[i], PlacedNumber(row.numbers[i]).value()) << what << ": number " << i << " written";
            continue;
        }
        EXPECT_EQ(got.sts, want.sts) << what;
        for (size_t i = 0; i < numbers.size(); i++)
            EXPECT_EQ(got.numbers[i], want.numbers[i]) << what << ", number " << i;
        for (size_t r = 0; r < want.world.size(); r++)
            EXPECT_TRUE(got.world[r] == want.world[r]) << what << ", record " << r;
        EXPECT_TRUE(got.results == want.results) << what << ": results";
    }
    after.put(w);
}

TEST(WidenedNumbers, EveryExportTakesTheValueWhateverZeroWordsTheSizeCounts)
{
    World w;
    for (const Row& row : bnrecords::table(w))
        checkRow(w, row);
    for (const Row& row : moreRows(w))
        checkRow(w, row);
}

}  // namespace
