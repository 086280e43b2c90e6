/* The contexts, buffers and numbers of a call of every export that takes a big number: a World
 * of contexts made through the exports, and a table of one row per such export, each with its
 * big-number arguments (room and value) and a call over them that succeeds with the World as
 * the rows before it leave it. */
#ifndef QEL_TESTS_BIGNUM_RECORDS_EXPORT_TABLE_H
#define QEL_TESTS_BIGNUM_RECORDS_EXPORT_TABLE_H

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "dlp/dlp_fixture.h"
#include "support/big_numbers.h"
#include "support/placed.h"
#include "support/seeded_prng.h"
#include "qelcp.h"

namespace bnrecords {

using bntest::BigNum;
using bntest::W;
using bntest::Words;

/* Caller memory of a library record of `size` bytes, zeroed, with guard bytes behind
 * (support/placed.h). Moved, never copied: the placement points into its own memory. */
struct Record {
    // The size defaults to zero so that World can declare its records empty and give them their
    // real sizes in its constructor, once the exports have been asked. The constructor is
    // explicit, so a plain int never turns into a record unnoticed.
    explicit Record(int size = 0) : place(size, 0) { memset(data(), 0, (size_t)size); }
    // World's constructor depends on these moves: each `x = Record(n)` there builds a temporary
    // and moves it into the member. Declaring them also keeps the compiler from generating copies,
    // so World cannot be copied either.
    Record(Record&&) = default;
    Record& operator=(Record&&) = default;
    template <class T>
    T* as()
    {
        // The cast checks nothing: T must be the context type whose size query gave this record
        // its size. The address is read from the placement on each call, so take it after the
        // record has been assigned, not before.
        return reinterpret_cast<T*>(place.bytes());
    }
    uint8_t* data() { return place.bytes(); }
    // Widened for memset and iterator ranges; callers that hand the size to an export or to
    // another Record cast it back to int.
    size_t size() const { return (size_t)place.size(); }
    bool guardIntact() const { return place.guardIntact(); }
    qeltest::Placed place;
};

/* The byte count a size query writes. */
template <class Query>
int sizeOf(Query query)
{
    // Starts at zero, so a query that fails without writing gives an empty record instead of one
    // of random size. The check is an EXPECT because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns an int.
    int size = 0;
    EXPECT_EQ(query(&size), qelStsNoErr);
    return size;
}

/* A 256-bit RSA key of two 128-bit primes, e = 65537. */
const char* const kRsaP = "c0ffee00c0ffee00c0ffee00c0ffee5b";
// Like kRsaP this is 32 hex digits, 128 bits or 4 words, so the rows and the constructor give it a
// room of 5.
const char* const kRsaQ = "badc0ffee0ddf00dbadc0ffee0ddf067";
// 64 hex digits make 256 bits, or 8 words of 32 bits. The top digit is 8, so the highest bit is
// set and the modulus fills the 256 bits the key contexts are made for. It is odd, which
// Montgomery arithmetic needs.
const char* const kRsaN = "8cdfdaec3b474116fa463202a8ad98b294202f1e68636e3b26b9d807fafd369d";
// Used by the type 1 key, which is set from the modulus and this exponent; the type 2 key is set
// from the five numbers p, q, dp, dq and qinv instead.
const char* const kRsaD = "723ba7d37d721736e1b5802225d3b7088c0be7e4f3c8249403ee283a32c2b6c5";
// The three CRT numbers belong to kRsaP and kRsaQ in that order. Changing either prime means
// computing all of them again, along with the modulus and the private exponent.
const char* const kRsaDp = "156e159255dbd524964994b6d6b75453";
const char* const kRsaDq = "9a268b2797f85f5de4464107e2181587";
const char* const kRsaQinv = "b4bbbdf8fd559e29426b7c3ec4e55e6b";

/* P-256, and the keys and digest the curve rows sign with. */
const char* const kP256 = "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff";
// The field prime minus 3: the two constants differ only in the last digit, f against c.
const char* const kP256A = "ffffffff00000001000000000000000000000000fffffffffffffffffffffffc";
const char* const kP256B = "5ac635d8aa3a93e7b3ebbd55769886bc651d06b0cc53b0f63bce3c3e27d2604b";
const char* const kP256Gx = "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296";
const char* const kP256Gy = "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5";
// The order of G. It shares its top 32 bits with the field prime but is a different number, so the
// two must not be swapped in the rows that take both.
const char* const kP256N = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
// This number, kEcK and kEcDigest all lie between 1 and the order: their top words c9afa9d8,
// a6e3c57d and af2bdbe1 are below ffffffff. The rows can therefore use them as private keys,
// digests and signature halves without a range error.
const char* const kEcD = "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
const char* const kEcK = "a6e3c57dd01abe90086538398355dd4c3b17aa873382b0f24d6129493d8aad60";
const char* const kEcDigest = "af2bdbe1aa9b6ec1e2ade1d694f41fc71a831d0268e9891562113d8a62add1bf";

/* The contexts and buffers the rows call the exports with, made through the exports. */
class World {
public:
    // The order of the steps matters: a context must be sized, initialised and given its
    // parameters before anything is derived from it. Failures are reported with EXPECT, since
    // ASSERT cannot be used in a constructor, so one failed step can bring further failures after
    // it.
    World() : rng_("2718281828459045235360287471352662497757")
    {
        /* Montgomery arithmetic modulo the RSA modulus */
        const Words n = W(kRsaN);
        // The 8 counts 32-bit words: 256 bits / 32. The same count goes to the initialiser and to
        // qelsMontSet below, and the three must agree with the length of n.
        mont = Record(sizeOf([&](int* s) { return qelsMontGetSize(qelsBinaryMethod, 8, s); }));
        EXPECT_EQ(qelsMontInit(qelsBinaryMethod, 8, mont.as<_cpMontgomery>()), qelStsNoErr);
        EXPECT_EQ(qelsMontSet(n.data(), 8, mont.as<_cpMontgomery>()), qelStsNoErr);

        // 256 bits is the largest candidate the context is made for; the prime rows stay below it
        // with the 128-bit RSA factors and a generated prime of 64 bits.
        prime = Record(sizeOf([&](int* s) { return qelsPrimeGetSize(256, s); }));
        EXPECT_EQ(qelsPrimeInit(256, prime.as<_cpPrime>()), qelStsNoErr);

        /* the generator whose seed and parameters the rows set (the others draw from rng_) */
        prng = Record(sizeOf([&](int* s) { return qelsPRNGGetSize(s); }));
        // 160 bits is 5 words, which is why the rows that set and read the seed use numbers with a
        // room of 5.
        EXPECT_EQ(qelsPRNGInit(160, prng.as<_cpPRNG>()), qelStsNoErr);

        /* RSA: the key of the constants, as a public key, both private kinds, and a type 2 key
         * of two 64-bit factors for key generation */
        rsaPub = Record(sizeOf([&](int* s) { return qelsRSA_GetSizePublicKey(256, 32, s); }));
        // The record has to be assigned before this call, since both pub() and the size passed
        // along are read from it. The 32 bits for the exponent hold 0x10001, which needs 17.
        EXPECT_EQ(qelsRSA_InitPublicKey(256, 32, pub(), (int)rsaPub.size()), qelStsNoErr);
        rsaPrv1 = Record(sizeOf([&](int* s) { return qelsRSA_GetSizePrivateKeyType1(256, 256, s); }));
        EXPECT_EQ(qelsRSA_InitPrivateKeyType1(256, 256, prv1(), (int)rsaPrv1.size()), qelStsNoErr);
        // This kind is sized by its two factors, not by the modulus: 128 + 128 gives the 256 bits
        // of kRsaN.
        rsaPrv2 = Record(sizeOf([&](int* s) { return qelsRSA_GetSizePrivateKeyType2(128, 128, s); }));
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(128, 128, prv2(), (int)rsaPrv2.size()), qelStsNoErr);
        // Two 64-bit factors make a 128-bit modulus, so the key generation row has only small
        // primes to look for, and it fills this context without replacing the key in rsaPrv2.
        rsaGen = Record(sizeOf([&](int* s) { return qelsRSA_GetSizePrivateKeyType2(64, 64, s); }));
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(64, 64, gen(), (int)rsaGen.size()), qelStsNoErr);
        // The rooms are one word more than the values need, 9 for 8 words and 5 for 4, except for
        // the exponent, which fills its single word.
        BigNum N(9, kRsaN), e(1, "10001"), d(9, kRsaD), p(5, kRsaP), q(5, kRsaQ), dp(5, kRsaDp), dq(5, kRsaDq),
            qinv(5, kRsaQinv);
        EXPECT_EQ(qelsRSA_SetPublicKey(N.ptr(), e.ptr(), pub()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_SetPrivateKeyType1(N.ptr(), d.ptr(), prv1()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_SetPrivateKeyType2(p.ptr(), q.ptr(), dp.ptr(), dq.ptr(), qinv.ptr(), prv2()), qelStsNoErr);
        int pubBytes = 0, prvBytes = 0;
        EXPECT_EQ(qelsRSA_GetBufferSizePublicKey(&pubBytes, pub()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&prvBytes, prv2()), qelStsNoErr);
        // One buffer serves both the encryption row, with the public key, and the decryption row,
        // with the type 2 key, so it takes the larger of the two sizes.
        rsaBuffer = Record(std::max(pubBytes, prvBytes));
        // The generation context has factors of another size than rsaPrv2, so its buffer is asked
        // for separately. The query is made here while gen() is initialised but holds no key yet.
        rsaGenBuffer = Record(sizeOf([&](int* s) { return qelsRSA_GetBufferSizePrivateKey(s, gen()); }));

        /* DL: the FIPS parameters with the stored pair (k, G^k), and a context to generate in */
        dl = Record(sizeOf([&](int* s) { return qelsDLPGetSize(512, 160, s); }));
        EXPECT_EQ(qelsDLPInit(512, 160, dlp()), qelStsNoErr);
        // The bit sizes are those of dl, so its size is reused. The context is separate because
        // the two generating rows replace the parameters, and dl has to keep the ones its stored
        // pair belongs to.
        dlGen = Record((int)dl.size());
        EXPECT_EQ(qelsDLPInit(512, 160, dlGen.as<_cpDLP>()), qelStsNoErr);
        const dlptest::Fips186Example fips;
        // P and G take 512 / 32 = 16 words and get a room of 17; R and k take 160 / 32 = 5 words
        // and get 6.
        BigNum P(17, fips.p), R(6, fips.q), G(17, fips.g), k(6, fips.k), kG(17);
        // The parameters come first: the public key is computed from them, and setting them later
        // would clear the pair stored below.
        EXPECT_EQ(qelsDLPSet(P.ptr(), R.ptr(), G.ptr(), dlp()), qelStsNoErr);
        EXPECT_EQ(qelsDLPPublicKey(k.ptr(), kG.ptr(), dlp()), qelStsNoErr);
        // Kept as hex because the table needs it as a value: the row of qelsDLPSetKeyPair passes
        // it to store the same pair again after the row of qelsDLPSet has cleared it. It must be
        // filled before table() copies it.
        dlKG = kG.hex();
        EXPECT_EQ(qelsDLPSetKeyPair(k.ptr(), kG.ptr(), dlp()), qelStsNoErr);

        /* GF(p) of P-256, and a second field context for the initialisers */
        gfp = Record(sizeOf([&](int* s) { return qelsGFpGetSize(256, s); }));
        // No modulus is passed here; the p256r1 method brings it. Elements, curve and points below
        // are all made over this field context, so the initialiser rows write to gfpInit and leave
        // this one alone.
        EXPECT_EQ(qelsGFpInitFixed(256, qelsGFpMethod_p256r1(), gf()), qelStsNoErr);
        gfpInit = Record((int)gfp.size());
        const int elementBytes = sizeOf([&](int* s) { return qelsGFpElementGetSize(gf(), s); });
        // The elements all begin as 1, made from a single word. elemGx and elemGy then receive
        // their coordinates, elemA gets a value from the row of qelsGFpSetElementRegular, elemR
        // takes results, and elemB stays 1.
        for (Record* r : {&elemA, &elemB, &elemR, &elemGx, &elemGy}) {
            *r = Record(elementBytes);
            const uint32_t one = 1;
            EXPECT_EQ(qelsGFpElementInit(&one, 1, r->as<_cpGFpElement>(), gf()), qelStsNoErr);
        }
        const Words gx = W(kP256Gx), gy = W(kP256Gy);
        // Eight words of 32 bits cover the 256-bit coordinate; the setter takes the plain number,
        // as written in the constant.
        EXPECT_EQ(qelsGFpSetElement(gx.data(), 8, elemGx.as<_cpGFpElement>(), gf()), qelStsNoErr);
        EXPECT_EQ(qelsGFpSetElement(gy.data(), 8, elemGy.as<_cpGFpElement>(), gf()), qelStsNoErr);

        /* the curve P-256 over it, G, Q = d G and a point for results */
        curve = Record(sizeOf([&](int* s) { return qelsGFpECGetSize(gf(), s); }));
        EXPECT_EQ(qelsGFpECInitStd256r1(gf(), ec()), qelStsNoErr);
        // One scratch record serves all the curve rows that take one. Its size depends on the
        // curve context, so the curve must be initialised first.
        scratch = Record(sizeOf([&](int* s) { return qelsGFpECScratchBufferSize(2, ec(), s); }));
        const int pointBytes = sizeOf([&](int* s) { return qelsGFpECPointGetSize(ec(), s); });
        for (Record* r : {&pointG, &pointQ, &pointR}) {
            *r = Record(pointBytes);
            // Null coordinates make a point without a position of its own. pointG is initialised a
            // second time below, with coordinates, while pointQ is filled by the public key call.
            EXPECT_EQ(qelsGFpECPointInit(nullptr, nullptr, r->as<_cpGFpECPoint>(), ec()), qelStsNoErr);
        }
        EXPECT_EQ(qelsGFpECPointInit(elemGx.as<_cpGFpElement>(), elemGy.as<_cpGFpElement>(), gPoint(), ec()),
                  qelStsNoErr);
        BigNum ecD(9, kEcD), ecK(9, kEcK);
        // pointQ belongs to kEcD and serves the curve rows as the public key. These rows write
        // their points only to pointR, so G and Q keep their values through the whole table.
        EXPECT_EQ(qelsGFpECPublicKey(ecD.ptr(), qPoint(), ec(), scratch.data()), qelStsNoErr);

        /* the older interface's P-256 with the regular pair (d, Q) and the ephemeral (k, k G) */
        eccpCtx = Record(sizeOf([&](int* s) { return qelsECCPGetSizeStd256r1(s); }));
        EXPECT_EQ(qelsECCPInitStd256r1(eccp()), qelStsNoErr);
        // The context is initialised and then given the curve's parameters in a second call; the
        // points and keys below need both.
        EXPECT_EQ(qelsECCPSetStd256r1(eccp()), qelStsNoErr);
        const int eccpPointBytes = sizeOf([&](int* s) { return qelsECCPPointGetSize(256, s); });
        for (Record* r : {&eccpG, &eccpQ, &eccpKG, &eccpR}) {
            *r = Record(eccpPointBytes);
            EXPECT_EQ(qelsECCPPointInit(256, r->as<_cpGFpECPoint>()), qelStsNoErr);
        }
        BigNum bgx(9, kP256Gx), bgy(9, kP256Gy);
        EXPECT_EQ(qelsECCPSetPoint(bgx.ptr(), bgy.ptr(), eccpG.as<_cpGFpECPoint>(), eccp()), qelStsNoErr);
        // Both public points have to be computed before they can be stored with their private
        // numbers in the two calls further down.
        EXPECT_EQ(qelsECCPPublicKey(ecD.ptr(), eccpQ.as<_cpGFpECPoint>(), eccp()), qelStsNoErr);
        EXPECT_EQ(qelsECCPPublicKey(ecK.ptr(), eccpKG.as<_cpGFpECPoint>(), eccp()), qelStsNoErr);
        EXPECT_EQ(qelsECCPSetKeyPair(ecD.ptr(), eccpQ.as<_cpGFpECPoint>(), 1, eccp()), qelStsNoErr);
        // The flag tells the pairs apart: 1 stores the regular pair, 0 the ephemeral one. The rows
        // of qelsECCPSignDSA and qelsECCPSignNR pass only a digest and the private key, while the
        // SM2 row passes kEcK as a number too.
        EXPECT_EQ(qelsECCPSetKeyPair(ecK.ptr(), eccpKG.as<_cpGFpECPoint>(), 0, eccp()), qelStsNoErr);
    }

    // Goes together with rndParam(): the export calls this function with that pointer, which must
    // be a generator context.
    QelRandomBitsFunc rnd() const { return qelsPRNGen; }
    void* rndParam() { return rng_.ctx(); }
    /* The state of the generator the rows draw from, to draw the same numbers again. */
    std::vector<uint8_t> randomState()
    {
        const uint8_t* p = (const uint8_t*)rng_.ctx();
        // Copies the whole context as raw bytes, with the length the size query gives, so the
        // state can be put back without knowing its layout.
        return std::vector<uint8_t>(p, p + sizeOf([](int* s) { return qelsPRNGGetSize(s); }));
    }
    // Expects a state taken by randomState() from the same World: the bytes go back to the address
    // they came from, and their count is taken from the vector.
    void setRandomState(const std::vector<uint8_t>& state) { memcpy(rng_.ctx(), state.data(), state.size()); }

    _cpRSAPublicKeyCtx* pub() { return rsaPub.as<_cpRSAPublicKeyCtx>(); }
    _cpRSAPrivateKeyCtx* prv1() { return rsaPrv1.as<_cpRSAPrivateKeyCtx>(); }
    // Both private kinds share one C++ type, so the compiler does not notice prv1() passed where
    // prv2() is meant; the kind is fixed by the initialiser the record went through.
    _cpRSAPrivateKeyCtx* prv2() { return rsaPrv2.as<_cpRSAPrivateKeyCtx>(); }
    _cpRSAPrivateKeyCtx* gen() { return rsaGen.as<_cpRSAPrivateKeyCtx>(); }
    _cpDLP* dlp() { return dl.as<_cpDLP>(); }
    _cpGFp* gf() { return gfp.as<_cpGFp>(); }
    _cpGFpEC* ec() { return curve.as<_cpGFpEC>(); }
    _cpGFpECPoint* gPoint() { return pointG.as<_cpGFpECPoint>(); }
    _cpGFpECPoint* qPoint() { return pointQ.as<_cpGFpECPoint>(); }
    // The older interface uses the same type as ec(), and its points have the same type too. Only
    // the names keep the two sets of contexts apart.
    _cpGFpEC* eccp() { return eccpCtx.as<_cpGFpEC>(); }

    /* Every record a call may be handed; the plain output buffers are refilled before each
     * refused call. */
    std::vector<Record*> records()
    {
        // A record added to World must be added here as well, or the test neither compares it
        // after a refused call nor restores it. rng_ and results are not in the list, so restoring
        // these records does not rewind the generator and a later row goes on drawing from where
        // it stands.
        return {&mont,   &prime,  &prng,    &rsaPub,  &rsaPrv1, &rsaPrv2, &rsaGen, &rsaBuffer, &rsaGenBuffer, &dl,
                &dlGen,  &gfp,    &gfpInit, &elemA,   &elemB,   &elemR,   &elemGx, &elemGy,    &curve,        &scratch,
                &pointG, &pointQ, &pointR,  &eccpCtx, &eccpG,   &eccpQ,   &eccpKG, &eccpR,     &octets,       &words};
    }
    void refillOutputs()
    {
        // Known patterns make a write visible where zeros over zeros would not show. The patterns
        // also serve as input to the rows that read from these buffers, qelsSet_BN and
        // qelsSetOctString_BN.
        memset(octets.data(), 0xA5, octets.size());
        memset(words.data(), 0x5A, words.size());
    }

    // These start empty and get their size and contents in the constructor.
    Record mont, prime, prng, rsaPub, rsaPrv1, rsaPrv2, rsaGen, rsaBuffer, rsaGenBuffer, dl, dlGen, gfp, gfpInit;
    Record elemA, elemB, elemR, elemGx, elemGy, curve, scratch, pointG, pointQ, pointR;
    Record eccpCtx, eccpG, eccpQ, eccpKG, eccpR;
    // Sizes in bytes: words holds 256 / 4 = 64 words of 32 bits, and octets has room for the 32
    // bytes that the row of qelsGetOctString_BN asks for.
    Record octets{64}, words{256};
    std::string dlKG; /* G^k of the stored DL pair */

    /* What the calls write besides numbers and records. */
    struct Results {
        // These fields get no initial value, so read one only after a call that writes it has
        // succeeded. The test compares the status of a call, not what it leaves here.
        QelsBigNumSGN sgn;
        int len, bits, result, counter;
        uint32_t cmp;
        uint32_t* ref;
        QelCheckVerdict verdict;
        QelDLPResult dlResult;
        QelECCResult ecResult;
    } results;

private:
    // Separate from the prng record, whose seed and modulus the rows change; generation and prime
    // testing draw from this one and are not affected by those rows.
    qeltest::SeededPrng rng_;
};

/* A big-number argument: its room and value. */
struct Number {
    // Counted in 32-bit words, and the value is hex without a prefix: {4, "123456789abcdef"} is a
    // number of 57 bits, which uses 2 of its 4 words.
    int room;
    std::string value;
};

/* An export: its big-number arguments in argument order, a call over them, and its status with
 * every number valid. */
using Numbers = _cpBigNum* const*;
struct Row {
    // Must be the exact name of the export: the test matches it against the names found in the
    // public headers, and a name may occur only once.
    const char* name;
    // The entry at index i becomes b[i] in the call, so the list and the lambda have to change
    // together.
    std::vector<Number> numbers;
    // The calls hold a reference to the World or addresses inside it, so the rows must not outlive
    // it.
    std::function<QelStatusCode(Numbers)> call;
    // Nearly always qelStsNoErr; the RDSEED and RDRAND rows expect qelStsNotSupportedModeErr even
    // with a valid number, but still have to refuse a bad one.
    QelStatusCode valid;
};

/* One row per export that takes a big number, in the order of the families. A row that changes
 * a context leaves it as the rows after it need it. */
inline std::vector<Row> table(World& w)
{
    const QelStatusCode ok = qelStsNoErr;
    // This address, octets and sc are read once and copied into the lambdas, so those three
    // records must not be assigned again after the table is built.
    uint32_t* words = w.words.as<uint32_t>();
    uint8_t* octets = w.octets.data();
    // el and pt capture nothing and are copied into the rows; they look up the record's address
    // when the row runs.
    auto el = [](Record& r) { return r.as<_cpGFpElement>(); };
    auto pt = [](Record& r) { return r.as<_cpGFpECPoint>(); };
    uint8_t* sc = w.scratch.data();
    World::Results* out = &w.results;
    // Gone when the function returns, which does no harm: each Number copies its value into a
    // string of its own, and no lambda uses fips.
    const dlptest::Fips186Example fips;
    // a4 is larger than b4, so the difference is positive and the quotient is not zero. b4 is also
    // the modulus in the row of qelsModInv_BN, where 7 must have an inverse: 0xfedcba987 leaves 2
    // when divided by 7, so the two are coprime. out4 and out9 start at zero, so the
    // multiply-accumulate row adds to nothing.
    const Number a4 = {4, "123456789abcdef"}, b4 = {4, "fedcba987"}, out4 = {4, "0"}, out9 = {9, "0"};
    // For results modulo the 512-bit P: 16 words and one to spare.
    const Number out17 = {17, "0"};
    return {
        /* big numbers */
        {"qelsSet_BN", {a4}, [=](Numbers b) { return qelsSet_BN(qelBigNumNegative, 2, words, b[0]); }, ok},
        {"qelsGet_BN", {a4}, [=](Numbers b) { return qelsGet_BN(&out->sgn, &out->len, words, b[0]); }, ok},
        {"qelsRef_BN", {a4}, [=](Numbers b) { return qelsRef_BN(&out->sgn, &out->bits, &out->ref, b[0]); }, ok},
        {"qelsExtGet_BN", {a4}, [=](Numbers b) { return qelsExtGet_BN(&out->sgn, &out->bits, words, b[0]); }, ok},
        {"qelsGetSize_BN", {a4}, [=](Numbers b) { return qelsGetSize_BN(b[0], &out->len); }, ok},
        {"qelsCmp_BN", {a4, b4}, [=](Numbers b) { return qelsCmp_BN(b[0], b[1], &out->cmp); }, ok},
        {"qelsCmpZero_BN", {a4}, [=](Numbers b) { return qelsCmpZero_BN(b[0], &out->cmp); }, ok},
        {"qelsTRNGenRDSEED_BN", {out4},
         [=](Numbers b) { return qelsTRNGenRDSEED_BN(b[0], 32, nullptr); }, qelStsNotSupportedModeErr},
        {"qelsAdd_BN", {a4, b4, out4}, [=](Numbers b) { return qelsAdd_BN(b[0], b[1], b[2]); }, ok},
        {"qelsSub_BN", {a4, b4, out4}, [=](Numbers b) { return qelsSub_BN(b[0], b[1], b[2]); }, ok},
        {"qelsMul_BN", {a4, b4, out9}, [=](Numbers b) { return qelsMul_BN(b[0], b[1], b[2]); }, ok},
        {"qelsMAC_BN_I", {a4, b4, out9}, [=](Numbers b) { return qelsMAC_BN_I(b[0], b[1], b[2]); }, ok},
        {"qelsDiv_BN", {a4, b4, out4, out4}, [=](Numbers b) { return qelsDiv_BN(b[0], b[1], b[2], b[3]); }, ok},
        {"qelsMod_BN", {a4, b4, out4}, [=](Numbers b) { return qelsMod_BN(b[0], b[1], b[2]); }, ok},
        {"qelsGcd_BN", {a4, b4, out4}, [=](Numbers b) { return qelsGcd_BN(b[0], b[1], b[2]); }, ok},
        {"qelsModInv_BN", {{4, "7"}, b4, out4}, [=](Numbers b) { return qelsModInv_BN(b[0], b[1], b[2]); }, ok},
        {"qelsSetOctString_BN", {out4}, [=](Numbers b) { return qelsSetOctString_BN(octets, 8, b[0]); }, ok},
        {"qelsGetOctString_BN", {a4}, [=](Numbers b) { return qelsGetOctString_BN(octets, 32, b[0]); }, ok},

        /* Montgomery arithmetic */
        {"qelsMontForm", {a4, out9},
         [&w](Numbers b) { return qelsMontForm(b[0], w.mont.as<_cpMontgomery>(), b[1]); }, ok},
        {"qelsMontMul", {a4, b4, out9},
         [&w](Numbers b) { return qelsMontMul(b[0], b[1], w.mont.as<_cpMontgomery>(), b[2]); }, ok},
        {"qelsMontExp", {a4, b4, out9},
         [&w](Numbers b) { return qelsMontExp(b[0], b[1], w.mont.as<_cpMontgomery>(), b[2]); }, ok},

        /* primes */
        {"qelsPrimeSet_BN", {{5, kRsaP}},
         [&w](Numbers b) { return qelsPrimeSet_BN(b[0], w.prime.as<_cpPrime>()); }, ok},
        {"qelsPrimeGet_BN", {out9}, [&w](Numbers b) { return qelsPrimeGet_BN(b[0], w.prime.as<_cpPrime>()); }, ok},
        {"qelsPrimeTest_BN", {{5, kRsaQ}},
         [&w](Numbers b) {
             // The verdict goes to results and only the status counts for the row. The candidate
             // is the other RSA factor than the one the row of qelsPrimeSet_BN stores.
             return qelsPrimeTest_BN(b[0], 2, &w.results.verdict, w.prime.as<_cpPrime>(), w.rnd(), w.rndParam());
         },
         ok},
        {"qelsPrimeGen_BN", {out4},
         [&w](Numbers b) { return qelsPrimeGen_BN(b[0], 64, 2, w.prime.as<_cpPrime>(), w.rnd(), w.rndParam()); }, ok},

        /* the pseudo-random generator */
        {"qelsPRNGSetSeed", {{5, fips.seed}},
         [&w](Numbers b) { return qelsPRNGSetSeed(b[0], w.prng.as<_cpPRNG>()); }, ok},
        {"qelsPRNGSetAugment", {a4}, [&w](Numbers b) { return qelsPRNGSetAugment(b[0], w.prng.as<_cpPRNG>()); }, ok},
        {"qelsPRNGGetSeed", {{5, "0"}}, [&w](Numbers b) { return qelsPRNGGetSeed(w.prng.as<_cpPRNG>(), b[0]); }, ok},
        {"qelsPRNGSetH0", {a4}, [&w](Numbers b) { return qelsPRNGSetH0(b[0], w.prng.as<_cpPRNG>()); }, ok},
        {"qelsPRNGSetModulus", {{5, fips.q}},
         [&w](Numbers b) { return qelsPRNGSetModulus(b[0], w.prng.as<_cpPRNG>()); }, ok},
        {"qelsPRNGen_BN", {out4}, [&w](Numbers b) { return qelsPRNGen_BN(b[0], 100, w.prng.as<_cpPRNG>()); }, ok},
        {"qelsPRNGenRDRAND_BN", {out4},
         [&w](Numbers b) { return qelsPRNGenRDRAND_BN(b[0], 32, w.prng.data()); }, qelStsNotSupportedModeErr},

        /* RSA */
        {"qelsRSA_SetPublicKey", {{9, kRsaN}, {1, "10001"}},
         [&w](Numbers b) { return qelsRSA_SetPublicKey(b[0], b[1], w.pub()); }, ok},
        {"qelsRSA_SetPrivateKeyType1", {{9, kRsaN}, {9, kRsaD}},
         [&w](Numbers b) { return qelsRSA_SetPrivateKeyType1(b[0], b[1], w.prv1()); }, ok},
        {"qelsRSA_SetPrivateKeyType2", {{5, kRsaP}, {5, kRsaQ}, {5, kRsaDp}, {5, kRsaDq}, {5, kRsaQinv}},
         [&w](Numbers b) { return qelsRSA_SetPrivateKeyType2(b[0], b[1], b[2], b[3], b[4], w.prv2()); }, ok},
        {"qelsRSA_GetPublicKey", {out9, out9},
         [&w](Numbers b) { return qelsRSA_GetPublicKey(b[0], b[1], w.pub()); }, ok},
        {"qelsRSA_GetPrivateKeyType1", {out9, out9},
         [&w](Numbers b) { return qelsRSA_GetPrivateKeyType1(b[0], b[1], w.prv1()); }, ok},
        {"qelsRSA_GetPrivateKeyType2", {out9, out9, out9, out9, out9},
         [&w](Numbers b) { return qelsRSA_GetPrivateKeyType2(b[0], b[1], b[2], b[3], b[4], w.prv2()); }, ok},
        {"qelsRSA_Encrypt", {a4, out9},
         [&w](Numbers b) { return qelsRSA_Encrypt(b[0], b[1], w.pub(), w.rsaBuffer.data()); }, ok},
        {"qelsRSA_Decrypt", {a4, out9},
         [&w](Numbers b) { return qelsRSA_Decrypt(b[0], b[1], w.prv2(), w.rsaBuffer.data()); }, ok},
        {"qelsRSA_GenerateKeys", {{1, "10001"}, out9, out9, out9},
         [&w](Numbers b) {
             // b[0] is the exponent going in; the other three start at zero with room for 9 words,
             // more than the 4 words of a 128-bit modulus. gen() and rsaGenBuffer belong together,
             // as the buffer was sized for that context.
             return qelsRSA_GenerateKeys(b[0], b[1], b[2], b[3], w.gen(), w.rsaGenBuffer.data(), 2, nullptr,
                                         w.rnd(), w.rndParam());
         },
         ok},

        /* discrete logarithms: setting the parameters clears the stored pair, which
         * qelsDLPSetKeyPair's row stores again before the rows that sign with it */
        {"qelsDLPSet", {{17, fips.p}, {6, fips.q}, {17, fips.g}},
         [&w](Numbers b) { return qelsDLPSet(b[0], b[1], b[2], w.dlp()); }, ok},
        {"qelsDLPSetDP", {{17, fips.g}}, [&w](Numbers b) { return qelsDLPSetDP(b[0], qelDLPBaseG, w.dlp()); }, ok},
        {"qelsDLPGet", {out17, out17, out17}, [&w](Numbers b) { return qelsDLPGet(b[0], b[1], b[2], w.dlp()); }, ok},
        {"qelsDLPGetDP", {out17}, [&w](Numbers b) { return qelsDLPGetDP(b[0], qelDLPPrimeP, w.dlp()); }, ok},
        {"qelsDLPSetKeyPair", {{6, fips.k}, {17, w.dlKG}},
         [&w](Numbers b) { return qelsDLPSetKeyPair(b[0], b[1], w.dlp()); }, ok},
        {"qelsDLPGenKeyPair", {out17, out17},
         [&w](Numbers b) { return qelsDLPGenKeyPair(b[0], b[1], w.dlp(), w.rnd(), w.rndParam()); }, ok},
        {"qelsDLPPublicKey", {{6, fips.x}, out17},
         [&w](Numbers b) { return qelsDLPPublicKey(b[0], b[1], w.dlp()); }, ok},
        {"qelsDLPValidateKeyPair", {{6, fips.x}, {17, fips.y}},
         [&w](Numbers b) { return qelsDLPValidateKeyPair(b[0], b[1], &w.results.dlResult, w.dlp()); }, ok},
        {"qelsDLPSharedSecretDH", {{6, fips.x}, {17, fips.y}, out17},
         [&w](Numbers b) { return qelsDLPSharedSecretDH(b[0], b[1], b[2], w.dlp()); }, ok},
        {"qelsDLPSignDSA", {{6, fips.digest}, {6, fips.x}, out9, out9},
         [&w](Numbers b) { return qelsDLPSignDSA(b[0], b[1], b[2], b[3], w.dlp()); }, ok},
        {"qelsDLPVerifyDSA", {{6, fips.digest}, {6, fips.r}, {6, fips.s}},
         [&w](Numbers b) { return qelsDLPVerifyDSA(b[0], b[1], b[2], &w.results.dlResult, w.dlp()); }, ok},
        {"qelsDLPGenerateDSA", {{6, fips.seed}, out9},
         [&w](Numbers b) {
             // Writes the new parameters to dlGen, so the pair and parameters in dl stay usable.
             return qelsDLPGenerateDSA(b[0], 2, w.dlGen.as<_cpDLP>(), b[1], &w.results.counter, w.rnd(), w.rndParam());
         },
         ok},
        {"qelsDLPGenerateDH", {{6, fips.seed}, out9},
         [&w](Numbers b) {
             // Generates into the same context as the DSA row and replaces what that left there;
             // no later row reads dlGen.
             return qelsDLPGenerateDH(b[0], 2, w.dlGen.as<_cpDLP>(), b[1], &w.results.counter, w.rnd(), w.rndParam());
         },
         ok},

        /* prime fields */
        {"qelsGFpInit", {{9, kP256}},
         [&w](Numbers b) { return qelsGFpInit(b[0], 256, qelsGFpMethod_p256r1(), w.gfpInit.as<_cpGFp>()); }, ok},
        {"qelsGFpInitArbitrary", {{9, kP256}},
         [&w](Numbers b) { return qelsGFpInitArbitrary(b[0], 256, w.gfpInit.as<_cpGFp>()); }, ok},
        {"qelsGFpSetElementRegular", {a4},
         [&w, el](Numbers b) { return qelsGFpSetElementRegular(b[0], el(w.elemA), w.gf()); }, ok},
        {"qelsGFpExp", {b4},
         [&w, el](Numbers b) { return qelsGFpExp(el(w.elemA), b[0], el(w.elemR), w.gf(), nullptr); }, ok},
        {"qelsGFpMultiExp", {a4, b4},
         [&w, el](Numbers b) {
             // elemA holds a4 from the row of qelsGFpSetElementRegular and elemB is still 1, so
             // the result is a4 to the power a4, times 1 to the power b4.
             const _cpGFpElement* const bases[] = {el(w.elemA), el(w.elemB)};
             // The numbers reach the export through a list here, not as arguments of their own, so
             // a bad size in either entry has to be found by walking the list.
             const _cpBigNum* const exps[] = {b[0], b[1]};
             return qelsGFpMultiExp(bases, exps, 2, el(w.elemR), w.gf(), nullptr);
         },
         ok},

        /* curves */
        {"qelsGFpECSetSubgroup", {{9, kP256N}, {1, "1"}},
         [&w, el](Numbers b) { return qelsGFpECSetSubgroup(el(w.elemGx), el(w.elemGy), b[0], b[1], w.ec()); }, ok},
        {"qelsGFpECGetSubgroup", {out9, out9},
         [&w](Numbers b) { return qelsGFpECGetSubgroup(nullptr, nullptr, nullptr, b[0], b[1], w.ec()); }, ok},
        {"qelsGFpECSetPointRegular", {{9, kP256Gx}, {9, kP256Gy}},
         [&w, pt](Numbers b) { return qelsGFpECSetPointRegular(b[0], b[1], pt(w.pointR), w.ec()); }, ok},
        {"qelsGFpECGetPointRegular", {out9, out9},
         [&w](Numbers b) { return qelsGFpECGetPointRegular(w.qPoint(), b[0], b[1], w.ec()); }, ok},
        {"qelsGFpECMulPoint", {a4},
         [&w, pt, sc](Numbers b) { return qelsGFpECMulPoint(w.gPoint(), b[0], pt(w.pointR), w.ec(), sc); }, ok},
        {"qelsGFpECPrivateKey", {out9},
         [&w](Numbers b) { return qelsGFpECPrivateKey(b[0], w.ec(), w.rnd(), w.rndParam()); }, ok},
        {"qelsGFpECPublicKey", {{9, kEcD}},
         [&w, pt, sc](Numbers b) { return qelsGFpECPublicKey(b[0], pt(w.pointR), w.ec(), sc); }, ok},
        {"qelsGFpECTstKeyPair", {{9, kEcD}},
         [&w, sc](Numbers b) { return qelsGFpECTstKeyPair(b[0], w.qPoint(), &w.results.result, w.ec(), sc); }, ok},
        {"qelsGFpECSharedSecretDH", {{9, kEcK}, out9},
         [&w, sc](Numbers b) { return qelsGFpECSharedSecretDH(b[0], w.qPoint(), b[1], w.ec(), sc); }, ok},
        {"qelsGFpECSharedSecretDHC", {{9, kEcK}, out9},
         [&w, sc](Numbers b) { return qelsGFpECSharedSecretDHC(b[0], w.qPoint(), b[1], w.ec(), sc); }, ok},
        {"qelsGFpECSignDSA", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}, out9, out9},
         [&w, sc](Numbers b) { return qelsGFpECSignDSA(b[0], b[1], b[2], b[3], b[4], w.ec(), sc); }, ok},
        {"qelsGFpECSignNR", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}, out9, out9},
         [&w, sc](Numbers b) { return qelsGFpECSignNR(b[0], b[1], b[2], b[3], b[4], w.ec(), sc); }, ok},
        {"qelsGFpECSignSM2", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}, out9, out9},
         [&w, sc](Numbers b) { return qelsGFpECSignSM2(b[0], b[1], b[2], b[3], b[4], w.ec(), sc); }, ok},
        {"qelsGFpECVerifyDSA", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}},
         [&w, sc](Numbers b) {
             // kEcD and kEcK are passed as the two halves of the signature. Being in range is
             // enough for the call to succeed; whether the signature matches is reported in
             // ecResult, which the row does not judge.
             return qelsGFpECVerifyDSA(b[0], w.qPoint(), b[1], b[2], &w.results.ecResult, w.ec(), sc);
         },
         ok},
        {"qelsGFpECVerifyNR", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}},
         [&w, sc](Numbers b) {
             return qelsGFpECVerifyNR(b[0], w.qPoint(), b[1], b[2], &w.results.ecResult, w.ec(), sc);
         },
         ok},
        {"qelsGFpECVerifySM2", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}},
         [&w, sc](Numbers b) {
             // SM2 is run over P-256 here, the curve ec() holds, so the row needs no context of
             // its own.
             return qelsGFpECVerifySM2(b[0], w.qPoint(), b[1], b[2], &w.results.ecResult, w.ec(), sc);
         },
         ok},

        /* the older curve interface */
        {"qelsECCPSet", {{9, kP256}, {9, kP256A}, {9, kP256B}, {9, kP256Gx}, {9, kP256Gy}, {9, kP256N}},
         [&w](Numbers b) { return qelsECCPSet(b[0], b[1], b[2], b[3], b[4], b[5], 1, w.eccp()); }, ok},
        {"qelsECCPGet", {out9, out9, out9, out9, out9, out9},
         [&w](Numbers b) { return qelsECCPGet(b[0], b[1], b[2], b[3], b[4], b[5], &w.results.result, w.eccp()); }, ok},
        {"qelsECCPSetPoint", {{9, kP256Gx}, {9, kP256Gy}},
         [&w, pt](Numbers b) { return qelsECCPSetPoint(b[0], b[1], pt(w.eccpR), w.eccp()); }, ok},
        {"qelsECCPGetPoint", {out9, out9},
         [&w, pt](Numbers b) { return qelsECCPGetPoint(b[0], b[1], pt(w.eccpQ), w.eccp()); }, ok},
        {"qelsECCPMulPointScalar", {a4},
         [&w, pt](Numbers b) { return qelsECCPMulPointScalar(pt(w.eccpG), b[0], pt(w.eccpR), w.eccp()); }, ok},
        {"qelsECCPGenKeyPair", {out9},
         [&w, pt](Numbers b) { return qelsECCPGenKeyPair(b[0], pt(w.eccpR), w.eccp(), w.rnd(), w.rndParam()); }, ok},
        {"qelsECCPPublicKey", {{9, kEcD}},
         [&w, pt](Numbers b) { return qelsECCPPublicKey(b[0], pt(w.eccpR), w.eccp()); }, ok},
        {"qelsECCPValidateKeyPair", {{9, kEcD}},
         [&w, pt](Numbers b) { return qelsECCPValidateKeyPair(b[0], pt(w.eccpQ), &w.results.ecResult, w.eccp()); }, ok},
        {"qelsECCPSharedSecretDH", {{9, kEcK}, out9},
         [&w, pt](Numbers b) { return qelsECCPSharedSecretDH(b[0], pt(w.eccpQ), b[1], w.eccp()); }, ok},
        {"qelsECCPSharedSecretDHC", {{9, kEcK}, out9},
         [&w, pt](Numbers b) { return qelsECCPSharedSecretDHC(b[0], pt(w.eccpQ), b[1], w.eccp()); }, ok},
        {"qelsECCPSetKeyPair", {{9, kEcD}},
         [&w, pt](Numbers b) { return qelsECCPSetKeyPair(b[0], pt(w.eccpQ), 1, w.eccp()); }, ok},
        {"qelsECCPSignDSA", {{9, kEcDigest}, {9, kEcD}, out9, out9},
         [&w](Numbers b) { return qelsECCPSignDSA(b[0], b[1], b[2], b[3], w.eccp()); }, ok},
        {"qelsECCPSignNR", {{9, kEcDigest}, {9, kEcD}, out9, out9},
         [&w](Numbers b) { return qelsECCPSignNR(b[0], b[1], b[2], b[3], w.eccp()); }, ok},
        {"qelsECCPSignSM2", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}, out9, out9},
         [&w](Numbers b) { return qelsECCPSignSM2(b[0], b[1], b[2], b[3], b[4], w.eccp()); }, ok},
        {"qelsECCPVerifyDSA", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}},
         [&w](Numbers b) { return qelsECCPVerifyDSA(b[0], b[1], b[2], &w.results.ecResult, w.eccp()); }, ok},
        {"qelsECCPVerifyNR", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}},
         [&w](Numbers b) { return qelsECCPVerifyNR(b[0], b[1], b[2], &w.results.ecResult, w.eccp()); }, ok},
        {"qelsECCPVerifySM2", {{9, kEcDigest}, {9, kEcD}, {9, kEcK}},
         [&w, pt](Numbers b) {
             // The public point is passed in, unlike in the DSA and NR rows of this interface,
             // which take no point and so rely on the regular pair in the context. That is why the
             // row of qelsECCPSetKeyPair stands before the signing and verifying rows.
             return qelsECCPVerifySM2(b[0], pt(w.eccpQ), b[1], b[2], &w.results.ecResult, w.eccp());
         },
         ok},
    };
}

}  // namespace bnrecords

#endif
