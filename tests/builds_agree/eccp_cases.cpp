/* The older prime-curve interface in both builds: contexts of every fixed size and of random
 * sizes, curves by type, by name and from big numbers, parameters read back, table binding and
 * the domain check, points, keys, Diffie-Hellman, and the three signature schemes with their
 * verifications, over seeded keys, digests and crafted bad values. */
#include "numbers.h"

using namespace diff;

namespace {

struct Eccp {
    Area area;
    int bits;
    _cpGFpEC* p() { return area.as<_cpGFpEC>(); }
};

struct Pt {
    Area area;
    _cpGFpECPoint* p() { return area.as<_cpGFpECPoint>(); }
};

// The size depends on the bit length alone and no curve is needed yet, so bits must be that of the
// curve the point will be used with.
Pt newPoint(const Build& b, Transcript& t, int bits)
{
    int size = 0;
    t.ok("PointGetSize", QEL(b, qelsECCPPointGetSize)(bits, &size));
    Pt pt{Area(size, 0)};
    t.ok("PointInit", QEL(b, qelsECCPPointInit)(bits, pt.p()));
    return pt;
}

// 18 words hold the coordinates of every curve listed below: the longest, 521 bits, takes 17.
void recordPoint(const Build& b, Transcript& t, const std::string& what, Eccp& c, Pt& pt, Rng& rng)
{
    Num x = newNum(b, t, 18, rng), y = newNum(b, t, 18, rng);
    t.sts(what + " GetPoint", QEL(b, qelsECCPGetPoint)(x.p(), y.p(), pt.p(), c.p()));
    record(b, t, what + " x", x);
    record(b, t, what + " y", y);
}


}  // namespace

DIFF_CASE(OlderCurveInterface)
{
    // The order matters: entries 6 to 11 are picked by round number below and must line up with
    // binders. A type added before them would pair curves with the wrong tables.
    const std::vector<std::pair<QelsECType, int>> types = {
        {ECCP112r1, 112}, {ECCP112r2, 112}, {ECCP128r1, 128}, {ECCP128r2, 128}, {ECCP160r1, 160},
        {ECCP160r2, 160}, {ECCP192r1, 192}, {ECCP224r1, 224}, {ECCP256r1, 256}, {ECCP384r1, 384},
        {ECCP521r1, 521}, {SM2, 256},       {TPM_BN_P256, 256}};
    int size = 0;
    // size is not reset between turns, so a refused length that leaves it alone records the value
    // from the turn before.
    for (int bits : {1, 2, 33, 1024, 1025})
        t.sts(fmt("GetSize %d", bits), QEL(b, qelsECCPGetSize)(bits, &size)), t.val("size", size);
    for (int bits : {1, 2, 2048})
        t.sts(fmt("PointGetSize %d", bits), QEL(b, qelsECCPPointGetSize)(bits, &size)), t.val("size", size);
    // fixedBits, fixedSize, fixedInit and named are read with one index and must keep the same
    // order, with SM2 between 256r1 and 384r1. A new curve goes into all four at the same place.
    const std::vector<int> fixedBits = {128, 128, 192, 224, 256, 256, 384, 521};
    const decltype(QEL(b, qelsECCPGetSizeStd128r1)) fixedSize[] = {QEL(b, qelsECCPGetSizeStd128r1), QEL(b, qelsECCPGetSizeStd128r2),
                                               QEL(b, qelsECCPGetSizeStd192r1), QEL(b, qelsECCPGetSizeStd224r1),
                                               QEL(b, qelsECCPGetSizeStd256r1), QEL(b, qelsECCPGetSizeStdSM2),
                                               QEL(b, qelsECCPGetSizeStd384r1), QEL(b, qelsECCPGetSizeStd521r1)};
    const decltype(QEL(b, qelsECCPInitStd128r1)) fixedInit[] = {QEL(b, qelsECCPInitStd128r1), QEL(b, qelsECCPInitStd128r2),
                                                     QEL(b, qelsECCPInitStd192r1), QEL(b, qelsECCPInitStd224r1),
                                                     QEL(b, qelsECCPInitStd256r1), QEL(b, qelsECCPInitStdSM2),
                                                     QEL(b, qelsECCPInitStd384r1), QEL(b, qelsECCPInitStd521r1)};
    const decltype(QEL(b, qelsECCPSetStd128r1)) named[] = {QEL(b, qelsECCPSetStd128r1), QEL(b, qelsECCPSetStd128r2),
                                                 QEL(b, qelsECCPSetStd192r1), QEL(b, qelsECCPSetStd224r1),
                                                 QEL(b, qelsECCPSetStd256r1), QEL(b, qelsECCPSetStdSM2),
                                                 QEL(b, qelsECCPSetStd384r1), QEL(b, qelsECCPSetStd521r1)};
    for (size_t i = 0; i < fixedBits.size(); i++) {
        t.where = fmt("fixed %d: ", (int)i);
        t.ok("GetSizeStd", fixedSize[i](&size));
        Eccp c{Area(size, (size_t)rng.range(0, 3)), fixedBits[i]};
        // The context has to be initialised before a curve can be set in it by name.
        t.ok("InitStd", fixedInit[i](c.p()));
        t.ok("SetStd by name", named[i](c.p()));
        int bits = 0;
        t.ok("GetOrderBitSize", QEL(b, qelsECCPGetOrderBitSize)(&bits, c.p()));
        t.val("order bits", bits);
    }
    // Here SM2 comes last, unlike in the arrays above, because the entries follow the rounds and
    // not the fixed list.
    const decltype(QEL(b, qelsECCPBindGxyTblStd192r1)) binders[] = {QEL(b, qelsECCPBindGxyTblStd192r1), QEL(b, qelsECCPBindGxyTblStd224r1),
                                                   QEL(b, qelsECCPBindGxyTblStd256r1), QEL(b, qelsECCPBindGxyTblStd384r1),
                                                   QEL(b, qelsECCPBindGxyTblStd521r1), QEL(b, qelsECCPBindGxyTblStdSM2)};

    Area gen = newGenerator(b, t, rng);
    const QelRandomBitsFunc rnd = generatorOf(b);
    /* the six curves with a table, then two drawn from all */
    for (int round = 0; round < 8; round++) {
        // Rounds 0 to 5 give entries 6 to 11, from 192r1 to 521r1 and then SM2, matching
        // binders[round]. The last two rounds pick from the whole list, so they may get a curve
        // without a table.
        const auto& ty = round < 6 ? types[(size_t)(6 + (round == 5 ? 5 : round))] : rng.pick(types);
        const int bits = ty.second;
        t.where = fmt("curve %x: ", (unsigned)ty.first);
        t.ok("GetSize", QEL(b, qelsECCPGetSize)(bits, &size));
        Eccp c{Area(size, (size_t)rng.range(0, 3)), bits};
        t.ok("Init", QEL(b, qelsECCPInit)(bits, c.p()));
        // The bad type comes first, so the proper SetStd after it decides which curve the rest of
        // the round uses.
        t.sts("SetStd bad type", QEL(b, qelsECCPSetStd)((QelsECType)rng.range(0x1000D, 0x20001), c.p()));
        t.ok("SetStd", QEL(b, qelsECCPSetStd)(ty.first, c.p()));
        if (round < 6)
            t.ok("Bind", binders[round](c.p()));
        // The binder is drawn freely, so it may belong to this curve or to another, and the curve
        // may have no table at all. Either answer is valid, so only the status is recorded.
        t.sts("Bind another", binders[rng.range(0, 5)](c.p()));
        // -1 is no finding, so the first verdict shows whether it was written. v is then reused by
        // the checks below without being reset.
        QelECCResult v = (QelECCResult)-1;
        t.ok("Validate", QEL(b, qelsECCPValidate)(rng.range(-3, 3), &v, c.p()));
        t.val("domain", v);

        /* the parameters back, and set again from them */
        std::vector<Num> prm;
        for (int i = 0; i < 6; i++)
            prm.push_back(newNum(b, t, 18, rng));
        int h = 0;
        // prm[3] and prm[4] receive G's coordinates and prm[5] the order. Later steps use them by
        // index, so the order of these arguments must not change.
        t.ok("Get", QEL(b, qelsECCPGet)(prm[0].p(), prm[1].p(), prm[2].p(), prm[3].p(), prm[4].p(), prm[5].p(), &h, c.p()));
        for (int i = 0; i < 6; i++)
            record(b, t, fmt("param %d", i), prm[(size_t)i]);
        t.val("cofactor", h);
        // The curve is set again from the numbers just read, so the points, keys and signatures
        // below run on parameters that went out and came back in.
        t.ok("Set", QEL(b, qelsECCPSet)(prm[0].p(), prm[1].p(), prm[2].p(), prm[3].p(), prm[4].p(), prm[5].p(), h, c.p()));
        // The cofactor is -1 or 0 here. The same context is used afterwards, so the steps below
        // also show what state it is in after this call.
        t.sts("Set bad cofactor", QEL(b, qelsECCPSet)(prm[0].p(), prm[1].p(), prm[2].p(), prm[3].p(), prm[4].p(),
                                                    prm[5].p(), rng.range(-1, 0), c.p()));

        /* points */
        Pt g = newPoint(b, t, bits), r = newPoint(b, t, bits), q = newPoint(b, t, bits), kg = newPoint(b, t, bits);
        t.ok("SetPoint G", QEL(b, qelsECCPSetPoint)(prm[3].p(), prm[4].p(), g.p(), c.p()));
        // r becomes 2G, then -2G in place, then -2G + G = -G. The recorded x must therefore equal
        // G's x, and y must be p minus G's y, which checks all three calls at once.
        t.ok("AddPoint", QEL(b, qelsECCPAddPoint)(g.p(), g.p(), r.p(), c.p()));
        t.ok("NegativePoint", QEL(b, qelsECCPNegativePoint)(r.p(), r.p(), c.p()));
        t.ok("AddPoint again", QEL(b, qelsECCPAddPoint)(r.p(), g.p(), r.p(), c.p()));
        recordPoint(b, t, "-G", c, r, rng);
        // The scalar has from one word up to the curve's full length and is not reduced by the
        // order. On 521r1 that is 1 to 17 words, which fits the room of 18.
        Num k = numOf(b, t, rng, rng.words((size_t)rng.range(1, (bits + 31) / 32)), false, 18);
        t.sts("MulPointScalar", QEL(b, qelsECCPMulPointScalar)(g.p(), k.p(), r.p(), c.p()));
        recordPoint(b, t, "k G", c, r, rng);
        t.ok("CheckPoint", QEL(b, qelsECCPCheckPoint)(r.p(), &v, c.p()));
        t.val("check", v);
        t.ok("ComparePoint", QEL(b, qelsECCPComparePoint)(r.p(), g.p(), &v, c.p()));
        t.val("compare", v);
        // r is left at infinity, so PublicKey below writes its result over such a point.
        t.ok("SetPointAtInfinity", QEL(b, qelsECCPSetPointAtInfinity)(r.p(), c.p()));

        /* keys and Diffie-Hellman */
        Num d = newNum(b, t, 18, rng), ke = newNum(b, t, 18, rng), share = newNum(b, t, 18, rng);
        // Two pairs are made: d with q is the long-term one, ke with kg the ephemeral one. Both
        // come from the same generator state, so swapping the calls would change both.
        t.ok("GenKeyPair d", QEL(b, qelsECCPGenKeyPair)(d.p(), q.p(), c.p(), rnd, gen.as<void>()));
        t.ok("GenKeyPair k", QEL(b, qelsECCPGenKeyPair)(ke.p(), kg.p(), c.p(), rnd, gen.as<void>()));
        record(b, t, "d", d);
        recordPoint(b, t, "Q", c, q, rng);
        t.ok("PublicKey", QEL(b, qelsECCPPublicKey)(ke.p(), r.p(), c.p()));
        t.ok("ValidateKeyPair", QEL(b, qelsECCPValidateKeyPair)(d.p(), q.p(), &v, c.p()));
        t.val("key pair", v);
        // The two calls take opposite halves of the pairs, and d * kg and ke * q are both d * ke *
        // G. The second also multiplies by the cofactor, so the two recorded shares agree when the
        // cofactor is 1.
        t.sts("SharedSecretDH", QEL(b, qelsECCPSharedSecretDH)(d.p(), kg.p(), share.p(), c.p()));
        record(b, t, "share", share);
        t.sts("SharedSecretDHC", QEL(b, qelsECCPSharedSecretDHC)(ke.p(), q.p(), share.p(), c.p()));
        record(b, t, "share C", share);

        /* signatures: a digest below the order, and sometimes a crafted bad key */
        Num e = numOf(b, t, rng, rng.words((size_t)rng.range(1, 4)), false, 18);
        Num sr = newNum(b, t, 18, rng), ss = newNum(b, t, 18, rng);
        // VerifyDSA and VerifyNR get no public key, and their signing calls no ephemeral key, so
        // both pairs must be stored in the context first. The flag is 1 for the regular pair and 0
        // for the ephemeral one.
        t.ok("SetKeyPair regular", QEL(b, qelsECCPSetKeyPair)(d.p(), q.p(), 1, c.p()));
        t.ok("SetKeyPair ephemeral", QEL(b, qelsECCPSetKeyPair)(ke.p(), kg.p(), 0, c.p()));
        // The order itself is one past the largest valid private key. It is offered after the good
        // pair, so the signing that follows shows what the context kept.
        if (rng.coin(20))
            t.sts("SetKeyPair bad k", QEL(b, qelsECCPSetKeyPair)(prm[5].p(), nullptr, 0, c.p()));
        t.sts("SignDSA", QEL(b, qelsECCPSignDSA)(e.p(), d.p(), sr.p(), ss.p(), c.p()));
        t.sts("VerifyDSA", QEL(b, qelsECCPVerifyDSA)(e.p(), sr.p(), ss.p(), &v, c.p()));
        t.val("DSA verdict", v);
        record(b, t, "DSA r", sr);
        record(b, t, "DSA s", ss);
        // No new ephemeral pair is set after SignDSA, so this runs on what that call left in the
        // context, and the status tells whether it could.
        t.sts("SignNR", QEL(b, qelsECCPSignNR)(e.p(), d.p(), sr.p(), ss.p(), c.p()));
        t.sts("VerifyNR", QEL(b, qelsECCPVerifyNR)(e.p(), sr.p(), ss.p(), &v, c.p()));
        t.val("NR verdict", v);
        record(b, t, "NR s", ss);
        // SM2 takes its ephemeral key as an argument, so the bad value is passed directly. k2 is a
        // reference and picks one of two existing numbers without copying it.
        Num& k2 = rng.coin(20) ? prm[5] : ke;
        t.sts("SignSM2", QEL(b, qelsECCPSignSM2)(e.p(), d.p(), k2.p(), sr.p(), ss.p(), c.p()));
        // Unlike the DSA and NR checks, this one is handed the public key q, so it does not rely
        // on the pair stored by SetKeyPair.
        t.sts("VerifySM2", QEL(b, qelsECCPVerifySM2)(e.p(), q.p(), sr.p(), ss.p(), &v, c.p()));
        t.val("SM2 verdict", v);
        record(b, t, "SM2 s", ss);
    }
}
