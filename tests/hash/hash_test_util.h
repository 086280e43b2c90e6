/* Shared pieces of the hash tests: reference messages and digests, vector-file cases and
 * deterministic message splitting. */
#ifndef QEL_TEST_HASH_UTIL_H
#define QEL_TEST_HASH_UTIL_H

#include <random>
#include <string>
#include <vector>
#include "support/vectors.h"

namespace hashtest {

using qeltest::Bytes;

struct DigestCase {
    Bytes msg;
    Bytes md;
    std::string where;
};

/* The records of a NIST-style file ("Len" in bits, "Msg", "MD"); only whole-byte messages. */
inline std::vector<DigestCase> loadDigestCases(const std::string& file)
{
    std::vector<DigestCase> cases;
    for (const auto& r : qeltest::readVectorFile(file)) {
        if (!r.has("Len") || !r.has("Msg") || !r.has("MD"))
            continue;
        long long bits = r.number("Len");
        if (bits % 8)
            continue;
        Bytes msg = r.bytes("Msg");
        msg.resize((size_t)(bits / 8));
        cases.push_back({msg, r.bytes("MD"), r.where()});
    }
    return cases;
}

/* Splits n bytes into random piece lengths (0 included), reproducibly. */
inline std::vector<int> randomPieces(int n, std::mt19937& rng, int maxPiece = 300)
{
    std::vector<int> pieces;
    while (n > 0) {
        int p = std::uniform_int_distribution<int>(0, maxPiece)(rng);
        if (p > n)
            p = n;
        pieces.push_back(p);
        n -= p;
    }
    return pieces;
}

/* The published examples: "abc", the two-block 56- and 112-byte messages of FIPS 180-4 and
 * the empty message, for every algorithm id 1 to 9 (digests computed with hashlib). */
inline const char* kAbc = "abc";
inline const char* kMsg56 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
inline const char* kMsg112 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
    "nopqrstu";

struct Reference {
    int id;
    const char* name;
    const char* abc;
    const char* msg56;
    const char* msg112;
    const char* empty;
};

inline const std::vector<Reference>& references()
{
    static const std::vector<Reference> refs = {
        {1, "SHA-1", "a9993e364706816aba3e25717850c26c9cd0d89d", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "a49b2446a02c645bf419f995b67091253a04a259", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {2, "SHA-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {3, "SHA-224", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
         "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525",
         "c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3",
         "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {4, "SHA-512",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643"
         "ce80e2a9ac94fa54ca49f",
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71"
         "dd70354ec631238ca3445",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6d"
         "d26545e96e55b874be909",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd474"
         "17a81a538327af927da3e"},
        {5, "SHA-384",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
         "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b",
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {6, "MD5", "900150983cd24fb0d6963f7d28e17f72", "8215ef0796a20bcaaae116d3876c664a",
         "03dd8807a93175fb062dfb55dc7d359c", "d41d8cd98f00b204e9800998ecf8427e"},
        {7, "SM3", "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0",
         "639b6cc5e64d9e37a390b192df4fa1ea0720ab747ff692b9f38c4e66ad7b8c05",
         "78bcfb586acd983d7fae8e6930157f1562019e2caf68f1c98a855f1a95bb89bb",
         "1ab21d8355cfa17f8e61194831e81a8f22bec8c728fefb747ed035eb5082aa2b"},
        {8, "SHA-512/224", "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa",
         "e5302d6d54bb242275d1e7622d68df6eb02dedd13f564c13dbda2174",
         "23fec5bb94d60b23308192640b0c453335d664734fe40e7268674af9",
         "6ed0dd02806fa89e25de060c19d3ac86cabb87d6a0ddd05c333b84f4"},
        {9, "SHA-512/256", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23",
         "bde8e1f9f19bb9fd3406c90ec6bc47bd36d8ada9f11880dbc8a22a7078b6a461",
         "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a",
         "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
    };
    return refs;
}

inline Bytes textBytes(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

}  // namespace hashtest

#endif
