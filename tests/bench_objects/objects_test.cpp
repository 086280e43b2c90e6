// The library objects of the benchmarks, made through the real library: random words against
// the generator model, big-number values read back, contexts, failures and their lines, and
// the tracked blocks every operation leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "bench_intpk/probe.h"
#include "bench_vectors/fixture.h"
#include "foundation/tb_base.h"
#include "layer/lxcp.h"
#include "layer/lxvector.h"
#include "qelcp.h"
#include "session/tb_test.h"

namespace {

#include "vectors.inc"

// Bit 31 of a 32-bit word. It is unsigned, so `kTop >> 1` is plain 0x40000000, with no sign bit
// carried down.
const unsigned kTop = 0x80000000u;

// The model's words of one seed.
const SeedWords& model(unsigned seed)
{
    // A seed without a row fails the test but still yields the first row, so callers can go on
    // indexing valid words.
    for (const SeedWords& row : kSeedWords)
        if (row.seed == seed)
            return row;
    ADD_FAILURE() << "no model words for seed " << seed;
    return kSeedWords[0];
}

// The `n` words of `seed` as a big number's value: bit 31 of the top one and bit 0 set.
std::vector<unsigned> randomValue(unsigned seed, int n)
{
    // `n` must be at least 1, because word n - 1 is written, and no larger than a row. With n = 1
    // both bits land in the same word: 0x12345678 becomes 0x92345679.
    std::vector<unsigned> v(model(seed).words, model(seed).words + n);
    v[n - 1] |= kTop;
    v[0] |= 1u;
    return v;
}

// A big number as the library reports it, detached from the object, so it can be compared after
// the object is gone.
struct Value {
    QelsBigNumSGN sign;
    std::vector<unsigned> words;  // without leading zero words, at least one
};

// Reads a number back through the library. The buffer holds 512 words, the most a number here can
// have, since 513 is refused by the size query. It is then cut to the length the library reports.
Value valueOf(const _cpBigNum* bn)
{
    // The sign starts as negative, so a positive one seen by a test was really written by the
    // call.
    Value v{qelBigNumNegative, std::vector<unsigned>(512)};
    int len = 0;
    EXPECT_EQ(qelStsNoErr, qelsGet_BN(&v.sign, &len, v.words.data(), bn));
    v.words.resize((size_t)len);
    return v;
}

// The capacity in words, which is independent of the value: createBN(4, 1, bn) gives room 4
// although its value has one word.
int roomOf(const _cpBigNum* bn)
{
    int room = 0;
    EXPECT_EQ(qelStsNoErr, qelsGetSize_BN(bn, &room));
    return room;
}

// Bound status texts, fresh seeds, the default placement and errors captured; every test
// leaves no tracked block behind.
class Objects : public testing::Test {
protected:
    // Results, vector counters and both seeds are static and survive from one test to the next, so
    // each test sets them again. The check for live blocks comes last, so that a block left by
    // earlier code stops the test here instead of being blamed on its body.
    void SetUp() override
    {
        lxSetQelEnvironment();
        tbTest::m_currentResult = TB_RES_UNDEFINED;
        tbTest::m_vectorNum = 0;
        tbTest::m_vectorShift = 0;
        lxcpTest::m_seed = lxcpTest::SEED_START;
        lxVector::m_seed = lxTest::VECTOR_SEED_START;
        ASSERT_TRUE(liveBlocks().empty());
    }
    // Runs even after a fatal assertion has left the test body early, so an object that was still
    // alive at that point adds this failure as well.
    void TearDown() override { EXPECT_TRUE(liveBlocks().empty()) << "a tracked block was left"; }

    // Built before SetUp and destroyed after TearDown, so it catches the whole test. Its text only
    // accumulates, which is why the table tests remember its length before each case.
    ConsoleCapture m_console{(OutputLevel)MSG_ERROR};
};

TEST_F(Objects, RandomWordsFollowTheGenerator)
{
    for (const SeedWords& row : kSeedWords) {
        SCOPED_TRACE(row.seed);
        // Any value that differs from the rows' own effects would do; finding 77 again below shows
        // the class seed was not touched.
        lxcpTest::m_seed = 77;
        unsigned words[8] = {};
        EXPECT_EQ(words, lxcpTest::rand_32u(words, 8, row.seed));
        EXPECT_EQ(std::vector<unsigned>(row.words, row.words + 8), std::vector<unsigned>(words, words + 8));
        // Entry i is the state after i + 1 words, so entry 7 belongs to a fill of eight.
        EXPECT_EQ(row.stateAfter[7], lxVector::m_seed) << "later fills continue the sequence";
        EXPECT_EQ(77, lxcpTest::m_seed) << "a seed argument leaves the class seed alone";

        // With count 0 the buffer is not written, but the generator is still seeded.
        lxcpTest::rand_32u(words, 0, row.seed);
        EXPECT_EQ(row.seed, lxVector::m_seed) << "nothing drawn: the state is the seed";
    }
}

// Each operation without a seed argument takes the class seed and advances it by one, the
// others leave it; the same calls from the same start repeat every word.
TEST_F(Objects, ClassSeedAdvancesPerOperationAndRepeats)
{
    // The second round starts from the same class seed and must meet the same expectations, which
    // proves that no other state feeds the words.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // From here the seeds are used in order: 1 for the single word, 2 for the three words, 3
        // for the number, 4 for the modulus and 5 for the refill, which leaves 6. Inserting or
        // moving a drawing call shifts every expectation after it.
        lxcpTest::m_seed = 1;
        EXPECT_EQ(model(1).words[0], lxcpTest::rand_32u());
        unsigned three[3];
        lxcpTest::rand_32u(three, 3);
        EXPECT_EQ(std::vector<unsigned>(model(2).words, model(2).words + 3), std::vector<unsigned>(three, three + 3));

        _cpBigNum* bn = nullptr;
        ASSERT_TRUE(lxcpTest::createBN(4, bn, 0));
        EXPECT_EQ(randomValue(3, 4), valueOf(bn).words);

        _cpPRNG* prng = nullptr;
        _cpPrime* prime = nullptr;
        // 42 is this generator's own seed, so the class seed is not consumed.
        ASSERT_TRUE(lxcpTest::createPRNG(prng, 42));
        ASSERT_TRUE(lxcpTest::createPrime(256, prime, 0));
        EXPECT_EQ(4, lxcpTest::m_seed) << "generator and prime contexts draw nothing from the class seed";

        _cpMontgomery* mont = nullptr;
        ASSERT_TRUE(lxcpTest::createMont((QelsExpMethod)0, 3, mont, 0));
        std::vector<unsigned> modulus(3);
        int len = 0;
        // The modulus is read back through the context, since createMont draws it internally and
        // does not hand it out.
        ASSERT_EQ(qelStsNoErr, qelsMontGet(modulus.data(), &len, mont));
        EXPECT_EQ(3, len);
        EXPECT_EQ(randomValue(4, 3), modulus) << "odd, exactly 96 bits";

        // Without a value argument the whole room of four words is refilled.
        ASSERT_TRUE(lxcpTest::setBN(bn));
        EXPECT_EQ(randomValue(5, 4), valueOf(bn).words);
        EXPECT_EQ(6, lxcpTest::m_seed);
        // The two seeds differ in kind: the class seed is the number for the next operation, while
        // this one is the running generator state, here after four words of seed 5.
        EXPECT_EQ(model(5).stateAfter[3], lxVector::m_seed);

        // Both rounds declare fresh pointers, so the objects must be released before the round
        // ends.
        lxcpTest::deleteBN(bn);
        lxcpTest::deletePRNG(prng);
        lxcpTest::deletePrime(prime);
        lxcpTest::deleteMont(mont);
    }
}

TEST_F(Objects, BigNumberValues)
{
    // The model's words with no bits forced, for the case that sets its own top bits.
    auto words = [](unsigned seed, int n) { return std::vector<unsigned>(model(seed).words, model(seed).words + n); };
    struct Case {
        const char* what;
        // Makes the number and may change it afterwards; false from either step fails the case.
        std::function<bool(_cpBigNum*&)> make;
        int room;
        QelsBigNumSGN sign;
        std::vector<unsigned> value;  // without leading zero words
    } cases[] = {
        {"createBN, one word", [](_cpBigNum*& bn) { return lxcpTest::createBN(1, bn); }, 1, qelBigNumPositive,
         randomValue(1, 1)},
        {"createBN, eight words", [](_cpBigNum*& bn) { return lxcpTest::createBN(8, bn); }, 8, qelBigNumPositive,
         randomValue(1, 8)},
        {"createBN with count 0: zero", [](_cpBigNum*& bn) { return lxcpTest::createBN(4, 0, bn); }, 4,
         qelBigNumPositive, {0}},
        {"createBN with count 1: zeros above", [](_cpBigNum*& bn) { return lxcpTest::createBN(4, 1, bn); }, 4,
         qelBigNumPositive, randomValue(1, 1)},
        {"createBN with count 3 of 4", [](_cpBigNum*& bn) { return lxcpTest::createBN(4, 3, bn); }, 4,
         qelBigNumPositive, randomValue(1, 3)},
        {"createBN with a negative count: the room", [](_cpBigNum*& bn) { return lxcpTest::createBN(4, -1, bn); },
         4, qelBigNumPositive, randomValue(1, 4)},
        {"createBN_1: top bits 01",
         [](_cpBigNum*& bn) { return lxcpTest::createBN_1(3, bn); }, 3, qelBigNumPositive,
         [&] {
             std::vector<unsigned> v = words(1, 3);
             // Clears bit 31 and sets bit 30, so the number has exactly 95 bits: a top word of
             // 0x80000001 becomes 0x40000001.
             v[2] = (v[2] & ~kTop) | (kTop >> 1);
             v[0] |= 1u;
             return v;
         }()},
        {"setBN_Random over a made number: the second seed",
         [](_cpBigNum*& bn) { return lxcpTest::createBN(2, bn) && lxcpTest::setBN_Random(bn, 2); }, 2,
         qelBigNumPositive, randomValue(2, 2)},
        {"setBN with a value on room 2: 2^32 + 1",
         [](_cpBigNum*& bn) { return lxcpTest::createBN(2, bn) && lxcpTest::setBN(bn, 1u, qelBigNumPositive); }, 2,
         qelBigNumPositive, {1, 1}},
        {"setBN with words and a sign",
         [&](_cpBigNum*& bn) {
             // Words run from the lowest up, so this is 5 + 7 * 2^64 with a minus sign. The zero
             // in the middle must be kept, because only leading zero words are dropped.
             const unsigned w[3] = {5, 0, 7};
             return lxcpTest::createBN(3, bn) && lxcpTest::setBN(bn, w, qelBigNumNegative);
         },
         3, qelBigNumNegative, {5, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts at seed 1. A case that creates and then randomises again therefore
        // ends on the words of seed 2.
        lxcpTest::m_seed = 1;
        _cpBigNum* bn = nullptr;
        ASSERT_TRUE(c.make(bn));
        EXPECT_EQ(c.room, roomOf(bn));
        const Value v = valueOf(bn);
        EXPECT_EQ(c.sign, v.sign);
        EXPECT_EQ(c.value, v.words);
        lxcpTest::deleteBN(bn);
        EXPECT_EQ(nullptr, bn);
    }
    // Successful operations print nothing and do not set a result, checked once for all the cases.
    EXPECT_EQ("", m_console.text());
    EXPECT_EQ(TB_RES_UNDEFINED, tbTest::m_currentResult);
}

// A create whose size query fails: it must leave the caller's pointer null.
template <class T>
std::function<bool()> leavesNull(std::function<bool(T*&)> create)
{
    // The closure keeps its own copy of `create`, because the argument is gone by the time the
    // case runs. The pointer is checked here and the status returned, so the table can treat these
    // cases like the others.
    return [create] {
        T* p = nullptr;
        const bool ok = create(p);
        EXPECT_EQ(nullptr, p);
        return ok;
    };
}

// Failures: a library status stops the operation with its "--QEL FAIL." line and result 9,
// allocating nothing when the size query fails; a count above the room stops it silently
// before anything is drawn or written.
TEST_F(Objects, Failures)
{
    // Readable memory that was never initialised as a number; the library answers its size query
    // with status -13.
    std::vector<unsigned char> notANumber(256, 0);
    struct Case {
        const char* what;
        std::function<bool()> run;
        const char* line;  // the start of the console text; empty: none
        int seedAfter;     // the class seed afterwards, from 1
    } cases[] = {
        {"createMont, len 0", leavesNull<_cpMontgomery>([](_cpMontgomery*& m) {
             return lxcpTest::createMont((QelsExpMethod)0, 0, m);
         }),
         "--QEL FAIL. status = -15 in qelsMontGetSize: ", 1},
        {"createMont, len 513", leavesNull<_cpMontgomery>([](_cpMontgomery*& m) {
             // 513 is one word above the largest accepted length and gets the same status as
             // length 0.
             return lxcpTest::createMont((QelsExpMethod)0, 513, m);
         }),
         "--QEL FAIL. status = -15 in qelsMontGetSize: ", 1},
        {"createBN, len 0", leavesNull<_cpBigNum>([](_cpBigNum*& bn) { return lxcpTest::createBN(0, bn); }),
         "--QEL FAIL. status = -15 in qelsBigNumGetSize: ", 1},
        {"createBN_1, len 513", leavesNull<_cpBigNum>([](_cpBigNum*& bn) { return lxcpTest::createBN_1(513, bn); }),
         "--QEL FAIL. status = -15 in qelsBigNumGetSize: ", 1},
        {"createPrime, 0 bits", leavesNull<_cpPrime>([](_cpPrime*& p) { return lxcpTest::createPrime(0, p); }),
         "--QEL FAIL. status = -15 in qelsPrimeGetSize: ", 1},
        {"setBN_Random on memory that holds no number",
         [&] { return lxcpTest::setBN_Random((_cpBigNum*)notANumber.data(), 1); },
         "--QEL FAIL. status = -13 in qelsGetSize_BN: ", 1},
        {"setBN with words on memory that holds no number",
         [&] {
             // These words are never stored, as the size query on the target fails first.
             const unsigned w[1] = {1};
             return lxcpTest::setBN((_cpBigNum*)notANumber.data(), w, qelBigNumPositive);
         },
         "--QEL FAIL. status = -13 in qelsGetSize_BN: ", 1},
        {"createBN with count above the room: allocated, left zero",
         [] {
             // Here size query and initialisation succeed and only the filling is refused, so the
             // create returns false with a live object. The caller still has to delete it, unlike
             // after a failed size query.
             _cpBigNum* bn = nullptr;
             bool ok = lxcpTest::createBN(2, 3, bn);
             EXPECT_NE(nullptr, bn);
             if (bn) {
                 EXPECT_EQ(std::vector<unsigned>{0}, valueOf(bn).words);
                 lxcpTest::deleteBN(bn);
             }
             EXPECT_EQ(nullptr, bn);
             return ok;
         },
         "", 1},
        {"setBN_Random with count above the room: value kept",
         [] {
             // This create takes seed 1 and moves the class seed to 2. The refused refill of three
             // words into room 2 takes none, so the case expects 2 afterwards and the old value
             // intact.
             _cpBigNum* bn = nullptr;
             EXPECT_TRUE(lxcpTest::createBN(2, bn));
             bool ok = lxcpTest::setBN_Random(bn, 3);
             EXPECT_EQ(randomValue(1, 2), valueOf(bn).words);
             lxcpTest::deleteBN(bn);
             return ok;
         },
         "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failing case leaves result 9 behind, which would hide a missing or an unwanted result
        // in the next one.
        tbTest::m_currentResult = TB_RES_UNDEFINED;
        lxcpTest::m_seed = 1;
        const size_t before = m_console.text().size();
        EXPECT_FALSE(c.run());
        // Only what this case printed, without the lines of the cases before it.
        const std::string text = m_console.text().substr(before);
        if (*c.line) {
            // Position 0 means the line comes first. The table stops at the colon, so the status
            // text that follows is not compared.
            EXPECT_EQ(0u, text.find(c.line)) << text;
            EXPECT_EQ(TB_RES_FUNCFAIL, tbTest::m_currentResult);
        } else {
            EXPECT_EQ("", text);
            EXPECT_EQ(TB_RES_UNDEFINED, tbTest::m_currentResult);
        }
        EXPECT_EQ(c.seedAfter, lxcpTest::m_seed);
        // Checked per case, so a leak is reported under the name of the case that caused it.
        EXPECT_TRUE(liveBlocks().empty());
    }
}

TEST_F(Objects, WordsOfABitLength)
{
    // The count is rounded up: 33 bits need 2 words. INT_MAX bits need 67108864 words, and adding
    // 31 before dividing would overflow an int there.
    const struct {
        int bits, words;
    } cases[] = {{0, 0}, {1, 1}, {32, 1}, {33, 2}, {1024, 32}, {INT_MAX, 67108864}};
    for (const auto& c : cases)
        EXPECT_EQ(c.words, lxcpTest::getBNLength(c.bits)) << c.bits;
}

// The same seed argument gives the same generator whatever the class seed: the seed read back
// is the model's five words, word 0 odd and bit 31 of word 4 set.
TEST_F(Objects, GeneratorSeededFromItsArgument)
{
    // Tries an ordinary seed and the largest unsigned one, each under two unrelated class seeds.
    for (unsigned seed : {42u, 0xFFFFFFFFu}) {
        std::vector<unsigned> outputs[2];
        for (int classSeed : {1, 1000}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", class seed " << classSeed);
            lxcpTest::m_seed = classSeed;
            _cpPRNG* prng = nullptr;
            ASSERT_TRUE(lxcpTest::createPRNG(prng, seed));
            EXPECT_EQ(classSeed, lxcpTest::m_seed);

            std::vector<unsigned char> memory(1024);
            // This number lives in the vector and is set up by the library directly, so it is not
            // a tracked block and needs no delete. Its room of 16 words is ample for the five of
            // the seed.
            _cpBigNum* read = (_cpBigNum*)memory.data();
            ASSERT_EQ(qelStsNoErr, qelsBigNumInit(16, read));
            ASSERT_EQ(qelStsNoErr, qelsPRNGGetSeed(prng, read));
            std::vector<unsigned> expected(model(seed).words, model(seed).words + 5);
            expected[0] |= 1u;
            expected[4] |= kTop;
            EXPECT_EQ(expected, valueOf(read).words);

            // 256 bits fill exactly these eight words.
            std::vector<unsigned> out(8);
            ASSERT_EQ(qelStsNoErr, qelsPRNGen(out.data(), 256, prng));
            // Kept per class seed, to be compared once both generators have run.
            outputs[classSeed == 1 ? 0 : 1] = out;
            lxcpTest::deletePRNG(prng);
            EXPECT_EQ(nullptr, prng);
        }
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

// One block, each part rounded up to 32 bytes and following the one before.
TEST_F(Objects, FourPartsInOneBlock)
{
    // The sizes become 32, 32, 64 and 0, so the parts start at offsets 0, 32, 64 and 128. The
    // empty last part points to the end of the others.
    int sizes[4] = {1, 32, 33, 0};
    unsigned* parts[4] = {};
    // Both arrays are changed in place: the sizes are replaced by the rounded ones and the
    // pointers are filled in.
    lxcpTest::allocDSA_RSA(sizes, parts, 0);
    EXPECT_EQ((std::vector<int>{32, 32, 64, 0}), std::vector<int>(sizes, sizes + 4));
    ASSERT_NE(nullptr, parts[0]);
    const unsigned char* base = (const unsigned char*)parts[0];
    EXPECT_EQ(base + 32, (const unsigned char*)parts[1]);
    EXPECT_EQ(base + 64, (const unsigned char*)parts[2]);
    EXPECT_EQ(base + 128, (const unsigned char*)parts[3]);
    const std::vector<LiveBlock> blocks = liveBlocks();
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(parts[0], blocks[0].p);
    // The tracked block may be larger than the 128 bytes the parts take up.
    EXPECT_LE(128, blocks[0].size);
    // Only the first pointer is the start of a block; freeing it releases all four parts.
    tbTest::deallocate(parts[0]);

    // A negative size cannot be used, and INT_MAX cannot be rounded up to a multiple of 32 within
    // an int. One such size refuses the whole request: all four pointers become null and nothing
    // is allocated.
    for (int bad : {-1, INT_MAX}) {
        int unusable[4] = {32, bad, 32, INT_MAX};
        unsigned* none[4] = {parts[0], parts[0], parts[0], parts[0]};
        lxcpTest::allocDSA_RSA(unusable, none, 0);
        EXPECT_EQ((std::vector<unsigned*>(4, nullptr)), std::vector<unsigned*>(none, none + 4)) << bad;
        EXPECT_EQ(bad, unusable[1]) << "sizes unchanged";
        EXPECT_TRUE(liveBlocks().empty());
    }
}

// Each kind of object: one tracked block while it lives; its delete frees it and leaves null,
// also for a null pointer.
TEST_F(Objects, DeletesFreeAndLeaveNull)
{
    // The lambdas below capture these by reference, so `pointer` reports what the create or delete
    // has just stored.
    _cpBigNum* bn = nullptr;
    _cpMontgomery* mont = nullptr;
    _cpPRNG* prng = nullptr;
    _cpPrime* prime = nullptr;
    struct Case {
        const char* what;
        std::function<bool()> create;
        std::function<void()> remove;
        std::function<const void*()> pointer;
    } cases[] = {
        {"big number", [&] { return lxcpTest::createBN(4, bn); }, [&] { lxcpTest::deleteBN(bn); },
         [&] { return bn; }},
        {"Montgomery", [&] { return lxcpTest::createMont((QelsExpMethod)0, 4, mont); },
         [&] { lxcpTest::deleteMont(mont); }, [&] { return mont; }},
        {"generator", [&] { return lxcpTest::createPRNG(prng, 1); }, [&] { lxcpTest::deletePRNG(prng); },
         [&] { return prng; }},
        {"prime", [&] { return lxcpTest::createPrime(128, prime); }, [&] { lxcpTest::deletePrime(prime); },
         [&] { return prime; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.create());
        const std::vector<LiveBlock> blocks = liveBlocks();
        ASSERT_EQ(1u, blocks.size());
        // The tracked block starts at the object itself, with nothing placed in front of it.
        EXPECT_EQ(c.pointer(), blocks[0].p);
        c.remove();
        EXPECT_EQ(nullptr, c.pointer());
        EXPECT_TRUE(liveBlocks().empty());
        // The second delete gets the null pointer left by the first.
        c.remove();
        EXPECT_EQ(nullptr, c.pointer());
    }
}

// A create that fails at any of its library calls returns false with a "--QEL FAIL." line that
// names the call, and its delete leaves no tracked block (the generator's temporary seed number
// is released on every path).
TEST_F(Objects, EveryLibraryCallOfACreateIsChecked)
{
    _cpBigNum* bn = nullptr;
    _cpMontgomery* mont = nullptr;
    _cpPRNG* prng = nullptr;
    _cpPrime* prime = nullptr;
    const struct {
        const char* what;
        std::function<bool()> create;
        std::function<void()> remove;
        // The library calls of a successful create, in order. Each position is also a place to
        // inject a failure, so a call added to a create must be added here too.
        std::vector<std::string> calls;
    } cases[] = {
        {"big number", [&] { return lxcpTest::createBN(2, bn); }, [&] { lxcpTest::deleteBN(bn); },
         {"qelsBigNumGetSize", "qelsBigNumInit", "qelsGetSize_BN", "qelsSet_BN"}},
        {"big number, top bits 01", [&] { return lxcpTest::createBN_1(2, bn); }, [&] { lxcpTest::deleteBN(bn); },
         {"qelsBigNumGetSize", "qelsBigNumInit", "qelsSet_BN"}},
        {"Montgomery", [&] { return lxcpTest::createMont((QelsExpMethod)0, 2, mont); },
         [&] { lxcpTest::deleteMont(mont); }, {"qelsMontGetSize", "qelsMontInit", "qelsMontSet"}},
        {"generator", [&] { return lxcpTest::createPRNG(prng, 42); }, [&] { lxcpTest::deletePRNG(prng); },
         {"qelsPRNGGetSize", "qelsPRNGInit", "qelsBigNumGetSize", "qelsBigNumInit", "qelsSet_BN",
          "qelsPRNGSetSeed"}},
        {"prime", [&] { return lxcpTest::createPrime(64, prime); }, [&] { lxcpTest::deletePrime(prime); },
         {"qelsPrimeGetSize", "qelsPrimeInit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded calls and any chosen failure. The clean run then confirms the list
        // before its positions are used.
        probe::reset();
        ASSERT_TRUE(c.create());
        EXPECT_EQ(c.calls, probe::calls);
        c.remove();
        for (size_t k = 0; k < c.calls.size(); ++k) {
            SCOPED_TRACE(c.calls[k]);
            probe::reset();
            // Counted from 0: for Montgomery, k = 1 lets qelsMontGetSize pass and fails
            // qelsMontInit, so two calls are recorded and qelsMontSet is not reached.
            probe::failAt = (int)k;
            tbTest::m_currentResult = TB_RES_UNDEFINED;
            const size_t before = m_console.text().size();
            EXPECT_FALSE(c.create());
            const std::string text = m_console.text().substr(before);
            EXPECT_EQ(0u, text.find("--QEL FAIL. status = -2 in " + c.calls[k] + ": ")) << text;
            EXPECT_EQ(k + 1, probe::calls.size()) << "nothing called after the failure";
            EXPECT_EQ(TB_RES_FUNCFAIL, tbTest::m_currentResult);
            // Depending on where the create failed, the pointer is null or holds an allocated
            // object; the same delete must deal with both.
            c.remove();
            EXPECT_TRUE(liveBlocks().empty());
        }
    }
    // The probe is shared by the process, so the last chosen failure must not reach later tests.
    probe::reset();
}

TEST_F(Objects, DLContexts)
{
    _cpDLP* dlp = nullptr;
    ASSERT_TRUE(lxcpTest::createDSA(1024, dlp, 0)) << m_console.text();
    int size = 0;
    // The library's own size for 1024 and 160 bits is the least the block must hold.
    ASSERT_EQ(qelStsNoErr, qelsDLPGetSize(1024, 160, &size));
    const std::vector<LiveBlock> blocks = liveBlocks();
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ((const void*)dlp, blocks[0].p);
    EXPECT_LE(size, blocks[0].size);
    EXPECT_EQ(1, lxcpTest::m_seed) << "nothing drawn";
    lxcpTest::deleteDSA(dlp);
    EXPECT_EQ(nullptr, dlp);
    lxcpTest::deleteDSA(dlp);
    EXPECT_EQ(nullptr, dlp);

    // 511 bits are refused by the size query, before any allocation, so the pointer stays null.
    // The creates and deletes above printed nothing, which lets the line be expected at the very
    // start of the text.
    ASSERT_FALSE(lxcpTest::createDSA(511, dlp, 0));
    EXPECT_EQ(nullptr, dlp);
    EXPECT_EQ(0u, m_console.text().find("--QEL FAIL. status = -6 in qelsDLPGetSize: ")) << m_console.text();
    EXPECT_EQ(TB_RES_FUNCFAIL, tbTest::m_currentResult);
}

}  // namespace
