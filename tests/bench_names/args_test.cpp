// What a function name says about each argument: element types, channel tokens and
// counts, planar layout, alpha and the descriptor flags.
#include <gtest/gtest.h>

#include <string>

#include "layer/lxfunc.h"

namespace {

// Converts to std::string so that EXPECT_EQ compares the characters and prints them on failure.
std::string s(const tbString& t) { return t.c_str(); }

// A number outside the defined roles, used to check that each query falls back to its default.
const lxArg kOutsideRole = (lxArg)16;

}  // namespace

// firstChanStr returns the first token and removes it from the string passed in, so a second call
// on what is left finds the next one: "C3P3R" gives "C3" and leaves "P3R".
TEST(LxFuncArgs, FirstChannelToken)
{
    // A leading M is dropped, and a digit of 0 or 5 makes no token. When none is found the
    // remainder is emptied too, so "C5R" leaves "" and not "C5R".
    struct { const char* descr; const char* token; const char* rest; } cases[] = {
        {"C3P3R", "C3", "P3R"},
        {"P3R", "P3", "R"},
        {"P3C3R", "P3", "C3R"},
        {"AC4IR", "AC4", "IR"},
        {"MAC2", "AC2", ""},
        {"MC2", "C2", ""},
        {"P1", "P1", ""},
        {"AP1", "AP1", ""},
        {"C3P", "P3", "P"},    // a "P" without a digit behind makes the token planar
        {"AC4Px", "AP4", "Px"},
        {"C3P4", "C3", "P4"},
        {"C5R", "", ""},
        {"C0", "", ""},
        {"R", "", ""},
        {"", "", ""},
        {"C", "", ""},
        {"P", "", ""},
        {"A", "", ""},
        {"AC", "", ""},
    };
    for (auto& c : cases) {
        // A fresh string for each case, since the call changes its argument.
        tbString descr(c.descr);
        EXPECT_EQ(s(firstChanStr(descr)), c.token) << c.descr;
        EXPECT_EQ(s(descr), c.rest) << c.descr;
    }
}

// Asks each name the same questions by token number, by argument role and through the combined
// getters, because these paths can give different answers.
TEST(LxFuncArgs, Descriptors)
{
    struct {
        const char* name;
        // A single token describes both sides, so "AC4IR" gives AC4 twice, while "C3P3R" gives C3
        // for the source and P3 for the destination.
        const char *src, *dst;        // channel tokens
        int srcCount, dstCount;       // getChannels
        // The two pairs can disagree. "C3P" becomes the planar token P3, so plane(1) is true, yet
        // srcPlane is false; a lone "P" has no token, yet both arguments count as planar.
        bool planeTok[2], planes[2];  // plane(1), plane(2); getPlanes
        bool alpha[2];
        // The coi flag is set by a C that belongs to no valid token: the second C of "C1CR", but
        // also the C of "C5R" and a descriptor of just "C".
        bool inplace, mask, scale, roi, coi;
        // A code for the whole token and not a channel count: C3 gives 3, but P3 gives 6 and AC4
        // gives 9. P1, AP1 and a missing token give 0.
        int qel[2];                   // qelChannels(1), qelChannels(2)
    } cases[] = {
        // This system's names have no descriptor.
        {"qelsAESEncryptECB", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
        {"Add_8u_C3P3R", "C3", "P3", 3, 3, {0, 1}, {0, 1}, {0, 0}, 0, 0, 0, 1, 0, {3, 6}},
        {"Add_8u_P3C3R", "P3", "C3", 3, 3, {1, 0}, {1, 0}, {0, 0}, 0, 0, 0, 1, 0, {6, 3}},
        {"Add_8u_AC4IR", "AC4", "AC4", 4, 4, {0, 0}, {0, 0}, {1, 1}, 1, 0, 0, 1, 0, {9, 9}},
        {"Add_8u_AC4C1R", "AC4", "C1", 4, 1, {0, 0}, {0, 0}, {1, 0}, 0, 0, 0, 1, 0, {9, 1}},
        {"Add_8u_AC1R", "AC1", "AC1", 1, 1, {0, 0}, {0, 0}, {1, 1}, 0, 0, 0, 1, 0, {8, 8}},
        {"Add_8u_AP4", "AP4", "AP4", 4, 4, {1, 1}, {1, 1}, {1, 1}, 0, 0, 0, 0, 0, {11, 11}},
        {"Add_8u_P2R", "P2", "P2", 2, 2, {1, 1}, {1, 1}, {0, 0}, 0, 0, 0, 1, 0, {5, 5}},
        {"Add_8u_C1MR", "C1", "C1", 1, 1, {0, 0}, {0, 0}, {0, 0}, 0, 1, 0, 1, 0, {1, 1}},
        {"Add_8u_C1CR", "C1", "C1", 1, 1, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 1, 1, {1, 1}},
        {"Mul_16s_C2RSfs", "C2", "C2", 2, 2, {0, 0}, {0, 0}, {0, 0}, 0, 0, 1, 1, 0, {2, 2}},
        {"Add_8u_C5R", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 1, 1, {0, 0}},
        {"Add_8u_P1", "P1", "P1", 1, 1, {1, 1}, {1, 1}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
        {"Add_8u_AP1", "AP1", "AP1", 1, 1, {1, 1}, {1, 1}, {1, 1}, 0, 0, 0, 0, 0, {0, 0}},
        {"Add_8u_C3P", "P3", "P3", 3, 3, {1, 1}, {0, 1}, {0, 0}, 0, 0, 0, 0, 0, {6, 6}},
        // Descriptors cut short: nothing is read past the end.
        {"Add_8u_C", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 1, {0, 0}},
        {"Add_8u_A", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
        {"Add_8u_P", "", "", 0, 0, {0, 0}, {1, 1}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
        {"Add_8u_", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
        {"", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
        {"C", "", "", 0, 0, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0, {0, 0}},
    };
    for (auto& c : cases) {
        lxFunc f(c.name);
        SCOPED_TRACE(c.name);
        tbString src, dst;
        f.getChannelsName(src, dst);
        EXPECT_EQ(s(src), c.src);
        EXPECT_EQ(s(dst), c.dst);
        EXPECT_EQ(s(f.channelsName(1)), c.src);
        EXPECT_EQ(s(f.channelsName(2)), c.dst);
        EXPECT_EQ(s(f.channelsName(lxSrc2)), c.src);
        EXPECT_EQ(s(f.channelsName(lxDst2)), c.dst);

        // Starting from -1, which no case expects, reveals an output that was never written.
        int srcCount = -1, dstCount = -1;
        f.getChannels(srcCount, dstCount);
        EXPECT_EQ(srcCount, c.srcCount);
        EXPECT_EQ(dstCount, c.dstCount);
        EXPECT_EQ(f.channels(1), c.srcCount);
        EXPECT_EQ(f.channels(2), c.dstCount);
        EXPECT_EQ(f.channels(lxSrc), c.srcCount);
        EXPECT_EQ(f.channels(lxDst), c.dstCount);

        // An int selects the token and an lxArg the argument, through separate overloads; passing
        // 1 instead of lxSrc is therefore a different question.
        EXPECT_EQ(f.plane(1), c.planeTok[0]);
        EXPECT_EQ(f.plane(2), c.planeTok[1]);
        EXPECT_EQ(f.srcPlane(), c.planes[0]);
        EXPECT_EQ(f.dstPlane(), c.planes[1]);
        EXPECT_EQ(f.plane(lxSrc2), c.planes[0]);
        EXPECT_EQ(f.plane(lxDst2), c.planes[1]);

        EXPECT_EQ(f.alpha(1), c.alpha[0]);
        EXPECT_EQ(f.alpha(2), c.alpha[1]);
        EXPECT_EQ(f.alpha(lxSrc), c.alpha[0]);
        EXPECT_EQ(f.alpha(lxDst), c.alpha[1]);

        EXPECT_EQ(f.inplace(), c.inplace);
        EXPECT_EQ(f.mask(), c.mask);
        EXPECT_EQ(f.scale(), c.scale);
        EXPECT_EQ(f.roi(), c.roi);
        EXPECT_EQ(f.coi(), c.coi);
        EXPECT_EQ(f.qelChannels(1), c.qel[0]);
        EXPECT_EQ(f.qelChannels(2), c.qel[1]);

        // Kinds and roles outside the defined ones.
        EXPECT_EQ(s(f.channelsName(0)), "");
        EXPECT_EQ(s(f.channelsName(kOutsideRole)), "");
        // An unknown kind or role counts as one channel, whereas a known argument without a token,
        // as in the AES name, counts as 0.
        EXPECT_EQ(f.channels(0), 1);
        EXPECT_EQ(f.channels(3), 1);
        EXPECT_EQ(f.channels(kOutsideRole), 1);
        EXPECT_EQ(f.qelChannels(3), 0);
        EXPECT_FALSE(f.plane(3));
        EXPECT_FALSE(f.plane(kOutsideRole));
        EXPECT_FALSE(f.alpha(0));
        EXPECT_FALSE(f.alpha(kOutsideRole));
    }
}

TEST(LxFuncArgs, Types)
{
    // One type in the name serves all four arguments. With two, the first goes to the sources and
    // the second to the destinations; with three, as in "8u16u32f", the sources get one each and
    // the destinations share the last. When an unreadable rest follows, as in "32fx", the
    // destinations stay undefined.
    struct { const char* name; lxType src, src2, dst, dst2; } cases[] = {
        {"qelsAESEncryptECB", lxUndef, lxUndef, lxUndef, lxUndef},
        {"Add_32f", lx32f, lx32f, lx32f, lx32f},
        {"Add_16s32f", lx16s, lx16s, lx32f, lx32f},
        {"Add_8u16u", lx8u, lx8u, lx16u, lx16u},
        {"Add_8u16u32f", lx8u, lx16u, lx32f, lx32f},
        {"Foo_32fx", lx32f, lx32f, lxUndef, lxUndef},
        // Corrections for names that show one argument's type only.
        {"qelsReal_32fc", lx32fc, lx32fc, lx32f, lx32f},
        {"qelsImag_64fc", lx64fc, lx64fc, lx64f, lx64f},
        {"qelsMagnitude_16sc", lx16sc, lx16sc, lx16s, lx16s},
        {"qelsPhase_32fc", lx32fc, lx32fc, lx32f, lx32f},
        {"qelsCplxToReal_32fc", lx32fc, lx32fc, lx32f, lx32f},
        {"qelsCartToPolar_64fc", lx64fc, lx64fc, lx64f, lx64f},
        {"qelsPolarToCart_32fc", lx32f, lx32f, lx32fc, lx32fc},
        {"qelsRealToCplx_32f", lx32f, lx32f, lx32fc, lx32fc},
        {"qelsDotProd_32f32fc", lx32f, lx32fc, lx32fc, lx32fc},
        {"qelsDotProd_32f64f", lx32f, lx32f, lx64f, lx64f},
        {"qelsDotProd_32fc", lx32fc, lx32fc, lx32fc, lx32fc},
        {"qelsPowerSpectr_32fc", lx32fc, lx32fc, lx32f, lx32f},
        {"qelsMul_16u16s_Sfs", lx16u, lx16s, lx16s, lx16s},
        {"qelsGoertz_32f", lx32f, lx32f, lx32fc, lx32fc},
        {"qelsGoertzTwo_32f", lx32f, lx32f, lx32fc, lx32fc},
        {"qeliSum_8u_C1R", lx8u, lx8u, lx64f, lx64f},
        {"qeliMean_16s_C3R", lx16s, lx16s, lx64f, lx64f},
        {"qeliCopy_16u_C1MR", lx16u, lx8u, lx16u, lx16u},
        {"qeliSet_32f_C1MR", lx32f, lx8u, lx32f, lx32f},
        {"qeliCompareC_32f_C1R", lx32f, lx32f, lx8u, lx8u},
        // Only the right prefix and the whole base name trigger a correction.
        {"Real_32fc", lx32fc, lx32fc, lx32fc, lx32fc},
        {"qeliReal_32fc", lx32fc, lx32fc, lx32fc, lx32fc},
        {"qelsRealX_32fc", lx32fc, lx32fc, lx32fc, lx32fc},
        {"qelsSum_8u", lx8u, lx8u, lx8u, lx8u},
        {"qelsCompare_8u", lx8u, lx8u, lx8u, lx8u},
    };
    // The corrections depend on the exact prefix and base name: qelsReal_32fc has a 32f
    // destination, but qeliReal and qelsRealX keep 32fc. A masked qeli name (C1MR) has 8u as its
    // second source, whatever the image type.
    for (auto& c : cases) {
        lxFunc f(c.name);
        SCOPED_TRACE(c.name);
        lxType src, src2, dst, dst2;
        f.getTypes(src, src2, dst, dst2);
        EXPECT_EQ(src, c.src);
        EXPECT_EQ(src2, c.src2);
        EXPECT_EQ(dst, c.dst);
        EXPECT_EQ(dst2, c.dst2);
        // Asking for a single role must agree with getTypes, corrections included.
        EXPECT_EQ(f.type(lxSrc), c.src);
        EXPECT_EQ(f.type(lxSrc2), c.src2);
        EXPECT_EQ(f.type(lxDst), c.dst);
        EXPECT_EQ(f.type(lxDst2), c.dst2);
        EXPECT_EQ(f.type(kOutsideRole), lxUndef);
    }
}

TEST(LxFuncArgs, CompareWritesOneChannel)
{
    // The name says C3, but the comparison result has one channel, so the destination queries by
    // role answer 1 and only the query by token number still says 3.
    lxFunc f("qeliCompare_8u_C3R");
    EXPECT_EQ(f.srcChannels(), 3);
    EXPECT_EQ(f.dstChannels(), 1);
    EXPECT_EQ(f.channels(lxDst), 1);
    EXPECT_EQ(f.channels(2), 3);  // the token's own count
    EXPECT_EQ(f.dstType(), lx8u);
    // With the qels prefix the correction does not apply, and the destination keeps the three
    // channels of its token.
    EXPECT_EQ(lxFunc("qelsCompare_8u_C3R").dstChannels(), 3);
}

// A derived name's hooks take part in every per-argument answer.
TEST(LxFuncArgs, HooksOfDerivedNames)
{
    // Each hook receives the answers by reference after they are read from the name and may change
    // any of them; those it leaves alone keep the value from the name.
    struct Planar : lxFunc {
        using lxFunc::lxFunc;
        void updateTypes(lxType&, lxType& src2, lxType&, lxType&) const override { src2 = lx64s; }
        // No valid token has 7 channels, so a 7 can come only from this hook.
        void updateChannels(int& src, int&) const override { src = 7; }
        void updatePlanes(bool& src, bool& dst) const override { src = dst = true; }
    };
    Planar f("Add_8u_C1R");
    EXPECT_EQ(f.type(lxSrc2), lx64s);
    EXPECT_EQ(f.channels(lxSrc), 7);
    // Queries by token number bypass the hooks: "C1R" still has one channel and is not planar,
    // although the role queries above and below report the changed values.
    EXPECT_EQ(f.channels(1), 1);
    EXPECT_TRUE(f.plane(lxSrc));
    EXPECT_TRUE(f.dstPlane());
    EXPECT_FALSE(f.plane(1));
}
