/*
 * Cuts a function name at its underscores into base name, type string and descriptor, and derives
 * element types, channel layout and flags from those pieces by text search. Both parseFunction
 * overloads feed the rest: getTypes, getChannels and getPlanes work out source and destination
 * answers together, then pass them to a virtual update hook for names whose suffix misleads.
 * Queries taking an lxArg pick one of those corrected answers through roleType or sidePart, while
 * queries taking an int kind read the bare token and bypass the hooks. The compare functions use
 * the same split to order tests.
 */
#include "layer/lxfunc.h"

#include <cstring>

namespace {

// Constant data only: vectors of other sources ask for type texts from their static
// initialisers, before this file's dynamic initialisation may have run.
struct TypeRow {
    const char* text;
    lxType type;
    int bytes;
    int qel;  // the library's data-type number
};

// The byte count covers the whole element, so a complex row has twice the bytes of its real type
// (32f is 4, 32fc is 8). Type codes are unique, which lets findType stop at the first match, but
// library numbers are not: 16sc and 16uc share 8.
constexpr TypeRow kTypes[] = {
    {"8u", lx8u, 1, 1},       {"8s", lx8s, 1, 3},       {"8sc", lx8sc, 2, 0},
    {"16u", lx16u, 2, 5},     {"16s", lx16s, 2, 7},     {"16sc", lx16sc, 4, 8},
    {"16uc", lx16uc, 4, 8},   {"32u", lx32u, 4, 9},     {"32s", lx32s, 4, 11},
    {"32sc", lx32sc, 8, 12},  {"32f", lx32f, 4, 13},    {"32fc", lx32fc, 8, 14},
    {"64u", lx64u, 8, 15},    {"64s", lx64s, 8, 17},    {"64sc", lx64sc, 16, 18},
    {"64f", lx64f, 8, 19},    {"64fc", lx64fc, 16, 20},
};

// The texts searched inside a base name, in the order of the search: longer texts first
// where one contains another ("64fc" before "64f"); 64u is not looked for.
constexpr const char* kBaseTypeTexts[] = {
    "64fc", "64sc", "64s", "64f", "32fc", "32sc", "32u", "32s",
    "32f", "16sc", "16uc", "16u", "16s", "8sc", "8u", "8s",
};

// The library's channel-layout numbers, by token.
struct ChannelRow {
    const char* token;
    int qel;
};

// Matched against the whole token, so "C4" and "AC4" stay distinct; a token without a row, such as
// "AC2", gets the number 0.
constexpr ChannelRow kChannels[] = {
    {"C0", 0}, {"C1", 1}, {"C2", 2}, {"C3", 3}, {"C4", 4}, {"P2", 5},
    {"P3", 6}, {"P4", 7}, {"AC1", 8}, {"AC4", 9}, {"A0C4", 10}, {"AP4", 11},
};

// Returns null for lxUndef and for flag combinations outside the table; callers turn that into 0
// or "undef".
const TypeRow* findType(lxType t)
{
    for (const TypeRow& row : kTypes)
        if (row.type == t)
            return &row;
    return nullptr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isChannelDigit(char c) { return c >= '1' && c <= '4'; }
bool startsWith(const tbString& s, const char* head)
{
    return std::strncmp(s.c_str(), head, std::strlen(head)) == 0;
}

// Flag arithmetic only: 32sc (0x520) becomes 32s (0x120), and a type that is already real is
// unchanged.
lxType withoutComplex(lxType t) { return (lxType)(t & ~lxComplexFlag); }
// The result need not be a table type: 16u gives 16uc (0x410), but 8u gives 0x408, for which
// lxTypeSize returns 0.
lxType withComplex(lxType t) { return (lxType)(t | lxComplexFlag); }

// The leading type token of `s` (empty when there is none).
tbString leadingToken(const tbString& s) { return s.substr(0, lenOfType(s)); }

// Channel count of a token: the digit behind the letter, after an optional "A"; 0 for an
// empty token, a character that is no digit, or a digit above 4.
int tokenChannels(const tbString& token)
{
    // For "AC4" the letter is at 1 and the digit at 2, giving 4; for "C3" they are at 0 and 1,
    // giving 3.
    int letter = token[0] == 'A' ? 1 : 0;
    char digit = token[letter + 1];  // '\0' past the end
    if (!isDigit(digit) || digit > '4')
        return 0;
    return digit - '0';
}

bool tokenPlanar(const tbString& token) { return token[token[0] == 'A' ? 1 : 0] == 'P'; }
bool tokenAlpha(const tbString& token) { return token[0] == 'A'; }

}  // namespace

int lxTypeSize(lxType t)
{
    const TypeRow* row = findType(t);
    return row ? row->bytes : 0;
}

int lenOfType(const tbString& s)
{
    int n = s.length();
    int i = 0;
    // The width is not checked here: "9u" counts as a token of length 2, and only stringToType
    // rejects it. "16s32f" gives 3, "32fc" gives 4.
    while (i < n && isDigit(s[i]))
        ++i;
    // Needs at least one digit and a character after the digits, so neither "C3" nor a bare "16"
    // is a type.
    if (i == 0 || i == n)
        return 0;
    char letter = s[i];
    if (letter != 'u' && letter != 's' && letter != 'f')
        return 0;
    return (i + 1 < n && s[i + 1] == 'c') ? i + 2 : i + 1;
}

tbString firstChanStr(tbString& descr)
{
    int c = descr.find("C");
    int p = descr.find("P");
    // Position of whichever letter comes first, or of the only one present; -1 when both are
    // missing.
    int at = (c < 0) ? p : (p < 0 || c < p) ? c : p;
    // Only this first letter is tried: if no channel digit follows it, later tokens are not
    // searched. Emptying the descriptor makes a second call return an empty token too.
    if (at < 0 || !isChannelDigit(descr[at + 1])) {
        descr = "";
        return tbString("");
    }
    // An "A" directly in front belongs to the token: "AC4R" gives "AC4" and leaves "R", while
    // "C3P3R" gives "C3" and leaves "P3R".
    int start = (at > 0 && descr[at - 1] == 'A') ? at - 1 : at;
    tbString token = descr.substr(start, at + 2 - start);
    descr = descr.substr(at + 2);

    // A "P" left without a channel digit marks the token's layout as planar.
    int q = descr.find("P");
    // For "C3P" the remainder is "P", so the token becomes "P3"; "AC4" would become "AP4". In
    // "C3P3R" the P has its own digit and is left for the next call.
    if (q >= 0 && !isChannelDigit(descr[q + 1])) {
        int k = token.find("C");
        if (k >= 0)
            token.m_data[k] = 'P';
    }
    return token;
}

// ---- Parts of the name ----

int lxFunc::prefixLength() const
{
    return (startsWith(*this, "qels") || startsWith(*this, "qeli")) ? 4 : 0;
}

tbString lxFunc::prefix() const { return substr(0, prefixLength()); }

void lxFunc::parseFunction(tbString& base, tbString& type, tbString& descr) const
{
    base = "";
    type = "";
    descr = "";
    int pre = prefixLength();

    // The type underscore is the first one directly followed by a type token.
    int under = find("_", 0);
    // Underscores inside the base name are skipped: in "qelsFoo_Bar_8u_C1" the first is followed
    // by "Bar", the second by "8u", so the base is "Foo_Bar".
    while (under >= 0 && lenOfType(substr(under + 1)) == 0)
        under = find("_", under + 1);
    if (under < 0) {
        // Without a type token there is no descriptor either: "qelsFoo_C1" has the base "Foo_C1",
        // and every descriptor query then works on an empty text.
        base = substr(pre);
        return;
    }
    base = substr(pre, under - pre);
    // For "qelsAdd_16s32f_C3P3R" the underscores are at 7 and 14, so the type is the 6 characters
    // from 8. Later underscores stay inside the descriptor.
    int end = find("_", under + 1);
    if (end < 0) {
        type = substr(under + 1);
    } else {
        type = substr(under + 1, end - under - 1);
        descr = substr(end + 1);
    }
}

void lxFunc::parseFunction(tbString& base, tbString& type1, tbString& type2, tbString& type3,
                           tbString& descr) const
{
    tbString types;
    parseFunction(base, types, descr);
    type1 = leadingToken(types);
    // Also true for an empty type string, which leaves all three tokens empty.
    if (type1.length() == types.length()) {
        type2 = type1;
        type3 = type1;
        return;
    }
    tbString rest = types.substr(type1.length());
    type2 = leadingToken(rest);
    // "16s32f" is used up after two tokens (3 + 3 = 6), so the third repeats "32f"; "8u16s32f" has
    // "32f" left as its own third token. Text that is no type token leaves the third empty.
    if (type1.length() + type2.length() == types.length())
        type3 = type2;
    else
        type3 = leadingToken(rest.substr(type2.length()));
}

tbString lxFunc::baseName() const
{
    tbString base, type, descr;
    parseFunction(base, type, descr);
    return base;
}

tbString lxFunc::typeName() const
{
    tbString base, type, descr;
    parseFunction(base, type, descr);
    return type;
}

tbString lxFunc::descrName() const
{
    tbString base, type, descr;
    parseFunction(base, type, descr);
    return descr;
}

// ---- Element types ----

lxType lxFunc::type(int kind) const
{
    // The recursion goes one level deep, since kind 1 never returns to this branch.
    if (kind == 0) {
        lxType t = typeFromBase();
        return t != lxUndef ? t : type(1);
    }
    if (kind < 1 || kind > 3)
        return lxUndef;
    tbString base, t1, t2, t3, descr;
    parseFunction(base, t1, t2, t3, descr);
    return stringToType(kind == 1 ? t1 : kind == 2 ? t2 : t3);
}

lxType lxFunc::typeFromBase() const
{
    tbString base = baseName();
    // The table order decides, not the position in the name: a base containing both "8u" and "32f"
    // gives lx32f.
    for (const char* text : kBaseTypeTexts)
        if (base.found(text))
            return stringToType(text);
    return lxUndef;
}

lxType lxFunc::stringToType(const tbString& text)
{
    // One-way mapping: "1u" shares the code of "8u", so typeToString gives back "8u" and the two
    // compare as equal types.
    if (text == "1u")
        return lx8u;
    for (const TypeRow& row : kTypes)
        if (text == row.text)
            return row.type;
    return lxUndef;
}

tbString lxFunc::typeToString(lxType t)
{
    const TypeRow* row = findType(t);
    return tbString(row ? row->text : "undef");
}

int lxFunc::qelType(lxType t)
{
    const TypeRow* row = findType(t);
    return row ? row->qel : 0;
}

// ---- Order ----

int lxFunc::compare(const lxFunc& other) const
{
    tbString base, type, descr;
    tbString otherBase, otherType, otherDescr;
    parseFunction(base, type, descr);
    other.parseFunction(otherBase, otherType, otherDescr);
    // The prefix is joined on again because parseFunction drops it from the base; without it,
    // equal base names of two families would count as the same.
    int r = (prefix() + base).tbString::compare(other.prefix() + otherBase);
    if (r == 0)
        r = compareTypes(type, otherType);
    if (r == 0)
        r = compareDescr(descr, otherDescr);
    return r;
}

// Token by token: no token first, then unrecognised tokens, unsigned, signed and float types
// each by width, a complex type right after its real type.
int lxFunc::compareTypes(const tbString& a, const tbString& b)
{
    tbString restA = a;
    tbString restB = b;
    for (int pass = 0; pass < 3; ++pass) {
        int lenA = lenOfType(restA);
        int lenB = lenOfType(restB);
        // The shorter list comes first: "16s" against "16s32f" ties on the first pass, then gives
        // 0 - 1 = -1. When both have run out, the result is 0 and leftover text is ignored.
        if (lenA == 0 || lenB == 0)
            return (lenA != 0) - (lenB != 0);
        int codeA = stringToType(restA.substr(0, lenA));
        int codeB = stringToType(restB.substr(0, lenB));
        int realA = codeA & ~lxComplexFlag;
        int realB = codeB & ~lxComplexFlag;
        // The complex flag is compared only between equal real types. As plain codes 64f (0x240)
        // would come before 32fc (0x620); masked, 32fc counts as 0x220 and stays next to 32f.
        int r = realA != realB ? realA - realB : (codeA & lxComplexFlag) - (codeB & lxComplexFlag);
        if (r != 0)
            return r;
        restA = restA.substr(lenA);
        restB = restB.substr(lenB);
    }
    return 0;
}

// In-place forms after the others, AC4 after C, else by bytes.
int lxFunc::compareDescr(const tbString& a, const tbString& b)
{
    // Tested before the channels, so any in-place form follows all others of the same base and
    // types: "C1IR" comes after "C4R".
    bool inplaceA = a.found("I");
    bool inplaceB = b.found("I");
    if (inplaceA != inplaceB)
        return inplaceA ? 1 : -1;
    // By bytes "A" precedes "C", so these two branches reverse that order; both are needed to keep
    // the comparison antisymmetric for sorting.
    if (startsWith(a, "AC4") && startsWith(b, "C"))
        return 1;
    if (startsWith(a, "C") && startsWith(b, "AC4"))
        return -1;
    return a.compare(b);
}

// ---- Per-argument types ----

namespace {

// 1 for the source roles, 2 for the destination roles, 0 for any other value.
int sideOf(lxArg arg)
{
    // Compares whole values, not bits, so a combination such as lxSrc | lxDst belongs to neither
    // side.
    if (arg == lxSrc || arg == lxSrc2)
        return 1;
    if (arg == lxDst || arg == lxDst2)
        return 2;
    return 0;
}

// The source (side 1) or destination (side 2) answer of a getter of both.
template <class T>
T sidePart(const lxFunc& f, void (lxFunc::*get)(T&, T&) const, int side)
{
    // The side must be 1 or 2, because it indexes the pair directly; callers holding an lxArg rule
    // out 0 first. The getter has to set both values, as the array starts uninitialised for plain
    // types.
    T both[2];
    (f.*get)(both[0], both[1]);
    return both[side - 1];
}

// Role 0-3: source, second source, destination, second destination.
lxType roleType(const lxFunc& f, int role)
{
    lxType t[4];
    f.getTypes(t[0], t[1], t[2], t[3]);
    return t[role];
}

}  // namespace

void lxFunc::getTypes(lxType& src, lxType& src2, lxType& dst, lxType& dst2) const
{
    tbString base, t1, t2, t3, descr;
    parseFunction(base, t1, t2, t3, descr);
    src = stringToType(t1);
    dst = stringToType(t3);
    dst2 = dst;
    // With "16s32f" tokens 2 and 3 are equal, so the second source follows the first (16s); with
    // "8u16s32f" they differ and it becomes 16s from token 2.
    src2 = stringToType(t2 != t3 ? t2 : t1);
    // Runs last, because the corrections start from the types just derived; an override in a
    // derived class is reached here too.
    updateTypes(src, src2, dst, dst2);
}

// Functions whose name shows the type of one argument only.
void lxFunc::updateTypes(lxType& src, lxType& src2, lxType& dst, lxType& dst2) const
{
    tbString pre = prefix();
    tbString base = baseName();
    if (pre == "qels") {
        // These names give only the complex type: Magnitude_32fc keeps source 32fc but gets
        // destination 32f. A destination already written as real is not affected.
        if (base == "Real" || base == "Imag" || base == "Magnitude" || base == "Phase" ||
            base == "CplxToReal" || base == "CartToPolar")
            dst2 = dst = withoutComplex(dst);
        if (base == "PolarToCart")
            src2 = src = withoutComplex(src);
        if (base == "RealToCplx")
            dst2 = dst = withComplex(dst);
        // DotProd_32f32fc arrives with both sources 32f, as tokens 2 and 3 are equal; the second
        // source is then raised to 32fc.
        if (base == "DotProd" && src == src2 && !(src & lxComplexFlag) && (dst & lxComplexFlag))
            src2 = dst;
        if (base == "PowerSpectr")
            dst2 = dst = withoutComplex(dst);
        // Searched in the full name, since the text spans base and type. The default would give
        // 16u for both sources; the second becomes 16s, the destination type.
        if (found("Mul_16u16s"))
            src2 = dst;
        if (found("Goertz"))
            dst2 = dst = withComplex(dst);
    } else if (pre == "qeli") {
        // Replaces whatever the tokens said: Sum_8u has an 8u source and a 64f destination.
        if (base == "Sum" || base == "Mean")
            dst2 = dst = lx64f;
        if (base == "Copy" || base == "Set")
            src2 = lx8u;
        if (base.found("Compare"))
            dst2 = dst = lx8u;
    }
}

lxType lxFunc::srcType() const { return roleType(*this, 0); }
lxType lxFunc::src2Type() const { return roleType(*this, 1); }
lxType lxFunc::dstType() const { return roleType(*this, 2); }
lxType lxFunc::dst2Type() const { return roleType(*this, 3); }

lxType lxFunc::type(lxArg arg) const
{
    switch (arg) {
    case lxSrc: return roleType(*this, 0);
    case lxSrc2: return roleType(*this, 1);
    case lxDst: return roleType(*this, 2);
    case lxDst2: return roleType(*this, 3);
    }
    return lxUndef;
}

// ---- Channels ----

void lxFunc::getChannelsName(tbString& src, tbString& dst) const
{
    tbString descr = descrName();
    // Each call removes its token from the local descriptor, so the source must be read before the
    // destination: "C3P3R" gives "C3", then "P3".
    src = firstChanStr(descr);
    dst = firstChanStr(descr);
    if (dst.empty())
        dst = src;
}

tbString lxFunc::srcChannelsName() const { return sidePart(*this, &lxFunc::getChannelsName, 1); }
tbString lxFunc::dstChannelsName() const { return sidePart(*this, &lxFunc::getChannelsName, 2); }

tbString lxFunc::channelsName(int kind) const
{
    if (kind != 1 && kind != 2)
        return tbString("");
    return sidePart(*this, &lxFunc::getChannelsName, kind);
}

tbString lxFunc::channelsName(lxArg arg) const { return channelsName(sideOf(arg)); }

void lxFunc::getChannels(int& src, int& dst) const
{
    tbString srcName, dstName;
    getChannelsName(srcName, dstName);
    src = tokenChannels(srcName);
    dst = tokenChannels(dstName);
    updateChannels(src, dst);
}

// A comparison writes one mask channel whatever the channels of its sources.
void lxFunc::updateChannels(int& /*src*/, int& dst) const
{
    if (prefix() == "qeli" && baseName().found("Compare"))
        dst = 1;
}

int lxFunc::srcChannels() const { return sidePart(*this, &lxFunc::getChannels, 1); }
int lxFunc::dstChannels() const { return sidePart(*this, &lxFunc::getChannels, 2); }

int lxFunc::channels(lxArg arg) const
{
    int side = sideOf(arg);
    return side ? sidePart(*this, &lxFunc::getChannels, side) : 1;
}

int lxFunc::channels(int kind) const
{
    if (kind != 1 && kind != 2)
        return 1;
    // Skips updateChannels, so for qeliCompare_8u_C3R kind 2 gives 3 while lxDst gives 1.
    return tokenChannels(channelsName(kind));
}

int lxFunc::qelChannels(int kind) const
{
    if (kind != 1 && kind != 2)
        return 0;
    tbString token = channelsName(kind);
    for (const ChannelRow& row : kChannels)
        if (token == row.token)
            return row.qel;
    return 0;
}

// ---- Planes and alpha ----

void lxFunc::getPlanes(bool& src, bool& dst) const
{
    tbString descr = descrName();
    // Only the first C and first P count, with or without a digit. "C3P3R" has C at 0 and P at 2:
    // interleaved source, planar destination.
    int c = descr.find("C");
    int p = descr.find("P");
    if (p < 0) {
        src = dst = false;
    } else if (c < 0) {
        src = dst = true;
    } else {
        src = p < c;
        dst = c < p;
    }
    updatePlanes(src, dst);
}

void lxFunc::updatePlanes(bool& /*src*/, bool& /*dst*/) const {}

bool lxFunc::srcPlane() const { return sidePart(*this, &lxFunc::getPlanes, 1); }
bool lxFunc::dstPlane() const { return sidePart(*this, &lxFunc::getPlanes, 2); }

bool lxFunc::plane(lxArg arg) const
{
    int side = sideOf(arg);
    return side ? sidePart(*this, &lxFunc::getPlanes, side) : false;
}

bool lxFunc::plane(int kind) const
{
    if (kind != 1 && kind != 2)
        return false;
    // Can differ from the lxArg query: for "C3P" the token is rewritten to "P3", so kind 1 is
    // planar, while getPlanes sees C before P and reports an interleaved source.
    return tokenPlanar(channelsName(kind));
}

void lxFunc::getAlpha(bool& src, bool& dst) const
{
    tbString srcName, dstName;
    getChannelsName(srcName, dstName);  // a missing second token is a copy of the first
    // No update hook follows, so alpha depends on the tokens alone: "AC4C3R" has it on the source
    // only, "AC4R" on both sides.
    src = tokenAlpha(srcName);
    dst = tokenAlpha(dstName);
}

bool lxFunc::srcAlpha() const { return sidePart(*this, &lxFunc::getAlpha, 1); }
bool lxFunc::dstAlpha() const { return sidePart(*this, &lxFunc::getAlpha, 2); }

bool lxFunc::alpha(lxArg arg) const
{
    int side = sideOf(arg);
    return side ? sidePart(*this, &lxFunc::getAlpha, side) : false;
}

bool lxFunc::alpha(int kind) const
{
    if (kind != 1 && kind != 2)
        return false;
    return tokenAlpha(channelsName(kind));
}

// ---- Descriptor flags ----

bool lxFunc::inplace() const { return descrName().found("I"); }
// Looks at the descriptor only, so the M of a base name such as "Mul" does not count; the match is
// case-sensitive.
bool lxFunc::mask() const { return descrName().found("M"); }
bool lxFunc::scale() const { return descrName().found("Sfs"); }
bool lxFunc::roi() const { return descrName().found("R"); }

bool lxFunc::coi() const
{
    tbString descr = descrName();
    // Every C is examined, because a normal channel token may come first: in "C3CR" the C at 0 has
    // its digit, the one at 2 is followed by R and gives true.
    for (int at = descr.find("C", 0); at >= 0; at = descr.find("C", at + 1))
        if (!isChannelDigit(descr[at + 1]))
            return true;
    return false;
}
