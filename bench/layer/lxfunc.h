// Library function names read the way the library writes them, and the element types of
// test data.
//
// A name is an optional family prefix ("qels" or "qeli"), a base name, an optional
// element-type string and an optional descriptor, separated by underscores:
//
//     qelsAdd_16s32f_C3P3R   prefix qels, base Add, types 16s32f, descriptor C3P3R
//     qelsAESEncryptECB      prefix qels, base AESEncryptECB, no types, no descriptor
//     _8u_                   how a test-data vector names its own element type
//
// `lxFunc` is the name itself; every query parses it afresh, nothing is cached.
#pragma once

#include "foundation/tb_string.h"

// Element type code: bits 0-7 the width of one real component in bits, plus flags.
enum lxType {
    lxUndef = 0,
    lx8u = 0x008,
    lx8s = 0x108,
    lx8sc = 0x508,
    lx16u = 0x010,
    lx16s = 0x110,
    lx16sc = 0x510,
    lx16uc = 0x410,
    lx32u = 0x020,
    lx32s = 0x120,
    lx32sc = 0x520,
    lx32f = 0x220,
    lx32fc = 0x620,
    lx64u = 0x040,
    lx64s = 0x140,
    lx64sc = 0x540,
    lx64f = 0x240,
    lx64fc = 0x640,
};

constexpr int lxWidthMask = 0xFF;
constexpr int lxSignedFlag = 0x100;
constexpr int lxFloatFlag = 0x200;  // a float type does not carry the signed flag as well
constexpr int lxComplexFlag = 0x400;  // two components, real part first

// Bytes of one element of a known type; 0 for lxUndef and any code outside the table.
int lxTypeSize(lxType t);

// Argument roles of a function, as bits.
enum lxArg {
    lxSrc = 1,
    lxSrc2 = 2,
    lxDst = 4,
    lxDst2 = 8,
};

// Length of the type token (digits, then u, s or f, then optionally c) at the start of `s`;
// 0 when `s` does not start with one.
int lenOfType(const tbString& s);

// Takes the first channel token ("C" or "P" with a digit 1-4, optionally after "A") off the
// descriptor `descr` and returns it; an empty token, and an empty `descr`, when there is none.
tbString firstChanStr(tbString& descr);

class lxFunc : public tbString {
public:
    constexpr lxFunc() : tbString() {}
    lxFunc(const char* name) : tbString(name) {}
    lxFunc(const tbString& name) : tbString(name) {}
    lxFunc(const lxFunc& other) : tbString(other) {}
    ~lxFunc() override {}

    lxFunc& operator=(const lxFunc& other) { assign(other); return *this; }
    lxFunc& operator=(const tbString& other) { assign(other); return *this; }
    lxFunc& operator=(const char* text) { assign(text); return *this; }

    // Corrections of the per-argument answers for names whose suffix does not tell the
    // whole story (see lxfunc.cpp); derived classes may add their own.
    virtual void updateTypes(lxType& src, lxType& src2, lxType& dst, lxType& dst2) const;
    virtual void updateChannels(int& src, int& dst) const;
    virtual void updatePlanes(bool& src, bool& dst) const;

    // Parts of the name.
    tbString prefix() const;
    tbString baseName() const;
    tbString typeName() const;
    tbString descrName() const;
    void parseFunction(tbString& base, tbString& type, tbString& descr) const;
    // The type string cut into its three tokens: a single token fills all three, two
    // tokens give token 3 = token 2.
    void parseFunction(tbString& base, tbString& type1, tbString& type2, tbString& type3,
                       tbString& descr) const;

    // kind 1-3: the type of token 1-3; kind 0: the type written in the base name, else
    // that of token 1; any other kind: lxUndef.
    lxType type(int kind) const;
    lxType typeFromBase() const;

    static lxType stringToType(const tbString& text);
    static tbString typeToString(lxType t);
    static int qelType(lxType t);  // the library's data-type number

    // Order of tests: prefix and base name by bytes, then types, then descriptors.
    int compare(const lxFunc& other) const;
    static int compareTypes(const tbString& a, const tbString& b);
    static int compareDescr(const tbString& a, const tbString& b);

    // Per-argument types: token 1 for the sources, token 3 for the destinations, token 2
    // for the second source when it differs from token 3; then updateTypes.
    void getTypes(lxType& src, lxType& src2, lxType& dst, lxType& dst2) const;
    lxType srcType() const;
    lxType src2Type() const;
    lxType dstType() const;
    lxType dst2Type() const;
    lxType type(lxArg arg) const;

    // Channel tokens of the descriptor: the first is the source's, the second the
    // destination's; with one token both use it.
    void getChannelsName(tbString& src, tbString& dst) const;
    tbString srcChannelsName() const;
    tbString dstChannelsName() const;
    tbString channelsName(int kind) const;  // 1 source, 2 destination
    tbString channelsName(lxArg arg) const;

    // Channel counts (0 for no token); getChannels and the lxArg queries apply updateChannels.
    void getChannels(int& src, int& dst) const;
    int srcChannels() const;
    int dstChannels() const;
    int channels(lxArg arg) const;  // 1 for a role outside the four
    int channels(int kind) const;   // without updateChannels; 1 for a kind other than 1, 2
    int qelChannels(int kind) const;  // the library's channel-layout number

    // Planar layout: getPlanes and the lxArg queries look at where the first "C" and the
    // first "P" of the descriptor stand, then apply updatePlanes; plane(int) looks at the token.
    void getPlanes(bool& src, bool& dst) const;
    bool srcPlane() const;
    bool dstPlane() const;
    bool plane(lxArg arg) const;
    bool plane(int kind) const;

    // Alpha channel: the token begins with "A".
    void getAlpha(bool& src, bool& dst) const;
    bool srcAlpha() const;
    bool dstAlpha() const;
    bool alpha(lxArg arg) const;
    bool alpha(int kind) const;

    // Descriptor flags.
    bool inplace() const;  // "I"
    bool mask() const;     // "M"
    bool scale() const;    // "Sfs"
    bool roi() const;      // "R"
    bool coi() const;      // a "C" not followed by a channel digit

private:
    int prefixLength() const;
};
