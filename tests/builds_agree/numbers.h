/* Big numbers, the generator and RSA keys of one build, made through the build's own exports:
 * the fixtures of the cases on integers and on the public-key schemes. */
#ifndef QEL_BUILDS_AGREE_NUMBERS_H
#define QEL_BUILDS_AGREE_NUMBERS_H

#include "builds.h"

namespace diff {

/* A big number of `room` words in its own buffer. */
struct Num {
    Area area;
    int room;
    _cpBigNum* p() { return area.as<_cpBigNum>(); }
};

Num newNum(const Build& b, Transcript& t, int room, Rng& rng);
/* Random words of 1..maxLen (the top word often short or zero), or zero. */
std::vector<uint32_t> drawWords(Rng& rng, int maxLen);
Num numOf(const Build& b, Transcript& t, Rng& rng, const std::vector<uint32_t>& w, bool negative, int room = 0);
Num drawNum(const Build& b, Transcript& t, Rng& rng, int maxLen = 64, bool signs = true);
/* Sign, length and words of a number. */
void record(const Build& b, Transcript& t, const std::string& what, Num& n);

QelRandomBitsFunc generatorOf(const Build& b);
/* A generator state of this build with a seed from the case. */
Area newGenerator(const Build& b, Transcript& t, Rng& rng);

/* An RSA key of one build from its own primes, in all three forms, with the scratch buffers
 * of each: the fixture of the RSA primitives and of the schemes built on them. */
struct RsaKey {
    int pBits, qBits, nBits, words;
    std::vector<Num> parts;  // N, e, d, P, Q, dP, dQ, qInv
    Area pub, prv1, prv2;
    Bytes bufPub, buf1, buf2;
    _cpRSAPublicKeyCtx* pubKey() { return pub.as<_cpRSAPublicKeyCtx>(); }
    _cpRSAPrivateKeyCtx* prvKey(int type) { return (type == 1 ? prv1 : prv2).as<_cpRSAPrivateKeyCtx>(); }
    Bytes& buffer(int type) { return type == 1 ? buf1 : buf2; }
    Num& n() { return parts[0]; }
};

RsaKey makeRsaKey(const Build& b, Transcript& t, Rng& rng, int pBits, int qBits);

}  // namespace diff

#endif
