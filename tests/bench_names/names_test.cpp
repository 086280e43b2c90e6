// Reading library function names: their parts, element types and the order of tests.
#include <gtest/gtest.h>

#include <string>

#include "layer/lxfunc.h"

namespace {

std::string s(const tbString& t) { return t.c_str(); }
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(LxFunc, PartsOfNames)
{
    struct {
        const char* name;
        const char *prefix, *base, *type, *descr;
        const char *t1, *t2, *t3;
        lxType type0, type1;
    } cases[] = {
        // This system's names: no type, no descriptor.
        {"qelsAESEncryptECB", "qels", "AESEncryptECB", "", "", "", "", "", lxUndef, lxUndef},
        {"qelsHashUpdate_rmf", "qels", "HashUpdate_rmf", "", "", "", "", "", lxUndef, lxUndef},
        {"wrap_qelsAES_CCMEncrypt", "", "wrap_qelsAES_CCMEncrypt", "", "", "", "", "", lxUndef, lxUndef},
        {"qelcpInit", "", "qelcpInit", "", "", "", "", "", lxUndef, lxUndef},
        {"qeliSum_8u64f_C1R", "qeli", "Sum", "8u64f", "C1R", "8u", "64f", "64f", lx8u, lx8u},
        {"qels_8u", "qels", "", "8u", "", "8u", "8u", "8u", lx8u, lx8u},
        {"Foo_32fx", "", "Foo", "32fx", "", "32f", "", "", lx32f, lx32f},
        {"Foo_256", "", "Foo_256", "", "", "", "", "", lxUndef, lxUndef},
        {"_64fc_", "", "", "64fc", "", "64fc", "64fc", "64fc", lx64fc, lx64fc},
        {"Add_16s32f_C3P3R", "", "Add", "16s32f", "C3P3R", "16s", "32f", "32f", lx16s, lx16s},
        {"Add_8u16u32f", "", "Add", "8u16u32f", "", "8u", "16u", "32f", lx8u, lx8u},
        {"Add_8u16u32f64f", "", "Add", "8u16u32f64f", "", "8u", "16u", "32f", lx8u, lx8u},
        {"Foo__8u_x_y", "", "Foo_", "8u", "x_y", "8u", "8u", "8u", lx8u, lx8u},
        {"Add_32f_8u_C1", "", "Add", "32f", "8u_C1", "32f", "32f", "32f", lx32f, lx32f},
        {"Foo_8uc", "", "Foo", "8uc", "", "8uc", "8uc", "8uc", lxUndef, lxUndef},
        {"Foo_1u", "", "Foo", "1u", "", "1u", "1u", "1u", lx8u, lx8u},
        // A type written in the base name wins for type(0).
        {"qelsSum32f_64f", "qels", "Sum32f", "64f", "", "64f", "64f", "64f", lx32f, lx64f},
        // Short and malformed names: nothing is read past the end.
        {"", "", "", "", "", "", "", "", lxUndef, lxUndef},
        {"_", "", "_", "", "", "", "", "", lxUndef, lxUndef},
        {"__", "", "__", "", "", "", "", "", lxUndef, lxUndef},
        {"qels", "qels", "", "", "", "", "", "", lxUndef, lxUndef},
        {"qel", "", "qel", "", "", "", "", "", lxUndef, lxUndef},
        {"C", "", "C", "", "", "", "", "", lxUndef, lxUndef},
        {"A", "", "A", "", "", "", "", "", lxUndef, lxUndef},
        {"Foo_", "", "Foo_", "", "", "", "", "", lxUndef, lxUndef},
        {"Foo_8", "", "Foo_8", "", "", "", "", "", lxUndef, lxUndef},
        {"_8u", "", "", "8u", "", "8u", "8u", "8u", lx8u, lx8u},
        {"_8u_", "", "", "8u", "", "8u", "8u", "8u", lx8u, lx8u},
    };
    for (auto& c : cases) {
        lxFunc f(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s(f.prefix()), c.prefix);
        EXPECT_EQ(s(f.baseName()), c.base);
        EXPECT_EQ(s(f.typeName()), c.type);
        EXPECT_EQ(s(f.descrName()), c.descr);
        tbString base, type, descr, t1, t2, t3, descr5;
        f.parseFunction(base, type, descr);
        EXPECT_EQ(s(base), c.base);
        EXPECT_EQ(s(type), c.type);
        EXPECT_EQ(s(descr), c.descr);
        f.parseFunction(base, t1, t2, t3, descr5);
        EXPECT_EQ(s(t1), c.t1);
        EXPECT_EQ(s(t2), c.t2);
        EXPECT_EQ(s(t3), c.t3);
        EXPECT_EQ(s(descr5), c.descr);
        EXPECT_EQ(f.type(0), c.type0);
        EXPECT_EQ(f.type(1), c.type1);
        EXPECT_EQ(f.type(2), lxFunc::stringToType(c.t2));
        EXPECT_EQ(f.type(3), lxFunc::stringToType(c.t3));
        EXPECT_EQ(f.type(4), lxUndef);
        EXPECT_EQ(f.type(-1), lxUndef);
    }
}

TEST(LxFunc, TypeTokenLength)
{
    struct { const char* text; int len; } cases[] = {
        {"", 0}, {"8", 0}, {"256", 0}, {"u", 0}, {"c", 0}, {"x8u", 0}, {"8x", 0}, {"8c", 0},
        {"8u", 2}, {"8s", 2}, {"32f", 3}, {"8uc", 3}, {"8ucc", 3}, {"64fc_", 4},
        {"16s32f", 3}, {"123f", 4}, {"8u_C1", 2},
    };
    for (auto& c : cases)
        EXPECT_EQ(lenOfType(c.text), c.len) << c.text;
}

TEST(LxFunc, TypeTable)
{
    struct { lxType type; int code; const char* text; int bytes; int qel; } rows[] = {
        {lx8u, 0x008, "8u", 1, 1},       {lx8s, 0x108, "8s", 1, 3},
        {lx8sc, 0x508, "8sc", 2, 0},     {lx16u, 0x010, "16u", 2, 5},
        {lx16s, 0x110, "16s", 2, 7},     {lx16sc, 0x510, "16sc", 4, 8},
        {lx16uc, 0x410, "16uc", 4, 8},   {lx32u, 0x020, "32u", 4, 9},
        {lx32s, 0x120, "32s", 4, 11},    {lx32sc, 0x520, "32sc", 8, 12},
        {lx32f, 0x220, "32f", 4, 13},    {lx32fc, 0x620, "32fc", 8, 14},
        {lx64u, 0x040, "64u", 8, 15},    {lx64s, 0x140, "64s", 8, 17},
        {lx64sc, 0x540, "64sc", 16, 18}, {lx64f, 0x240, "64f", 8, 19},
        {lx64fc, 0x640, "64fc", 16, 20},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ((int)r.type, r.code);
        EXPECT_EQ(lxFunc::stringToType(r.text), r.type);
        EXPECT_EQ(s(lxFunc::typeToString(r.type)), r.text);
        EXPECT_EQ(lxFunc::qelType(r.type), r.qel);
        EXPECT_EQ(lxTypeSize(r.type), r.bytes);
        // A vector's own name reads back its type.
        lxFunc vector(tbString("_") + lxFunc::typeToString(r.type) + "_");
        EXPECT_EQ(vector.type(1), r.type);
    }

    // "1u" is another text of 8u, which always prints as "8u".
    EXPECT_EQ(lxFunc::stringToType("1u"), lx8u);
    EXPECT_EQ(s(lxFunc::typeToString(lxFunc::stringToType("1u"))), "8u");
    for (const char* unknown : {"", "undef", "8uc", "16fc", "8U", " 8u", "8u ", "128u"})
        EXPECT_EQ(lxFunc::stringToType(unknown), lxUndef) << unknown;
    for (int code : {0, 0x108 | 0x200, 0x0FF, 0x800, 0x1008, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(s(lxFunc::typeToString((lxType)code)), "undef");
        EXPECT_EQ(lxFunc::qelType((lxType)code), 0);
        EXPECT_EQ(lxTypeSize((lxType)code), 0);
    }
}

TEST(LxFunc, TypeFromBase)
{
    struct { const char* name; lxType type; } cases[] = {
        {"qelsSum32fc", lx32fc},
        {"Conv32fc64f", lx64f},    // 64f is searched before 32fc
        {"Max16uc", lx16uc},
        {"Cvt8sc", lx8sc},         // 8sc before 8s
        {"X64sc", lx64sc},         // 64sc before 64s
        {"X64s", lx64s},
        {"Foo64u", lxUndef},       // 64u and 1u are not searched for
        {"Foo1u", lxUndef},
        {"Sum_32f", lxUndef},      // a type string is not part of the base name
        {"qels8u", lx8u},
        {"", lxUndef},
    };
    for (auto& c : cases)
        EXPECT_EQ(lxFunc(c.name).typeFromBase(), c.type) << c.name;
}

// Expected signs written from the ordering rules, checked both ways round.
TEST(LxFunc, Compare)
{
    struct { const char* a; const char* b; int sign; } cases[] = {
        // Equal names: two tests of one function.
        {"qelsAESEncryptECB", "qelsAESEncryptECB", 0},
        {"", "", 0},
        // This system's names: byte order of the whole name, shorter first on a common start.
        {"qelsAESDecryptCBC", "qelsAESEncryptCBC", -1},
        {"qelsSHA256Update", "qelsSHA256Update_rmf", -1},
        {"qelsAESEncryptCBC", "qelsAESEncryptCBC_CS1", -1},
        {"qelsAES", "qelsaes", -1},  // upper case first
        {"qelcpInit", "qelsAdd", -1},
        {"wrap_qelsAES_CCMEncrypt", "qelsAESEncryptECB", 1},
        {"", "_", -1},
        // Base name before types.
        {"Add_64f", "Sub_8u", -1},
        {"Add_32f", "AddC_8u", -1},
        // No type before a type; unrecognised tokens before known ones.
        {"Add", "Add_8u", -1},
        {"Add_8uc", "Add", 1},
        {"Add_8uc", "Add_8u", -1},
        // Unsigned, then signed, then float, each by width.
        {"Add_16u", "Add_8u", 1},
        {"Add_64u", "Add_8s", -1},
        {"Add_64s", "Add_32f", -1},
        {"Add_32f", "Add_64f", -1},
        // Complex right after its real type.
        {"Add_16s", "Add_16sc", -1},
        {"Add_16sc", "Add_32s", -1},
        {"Add_16sc", "Add_16u", 1},
        {"Add_16uc", "Add_16s", -1},
        {"Add_32fc", "Add_64f", -1},
        // Later tokens; 1u is 8u; text behind the tokens does not count.
        {"Add_8u16s", "Add_8u32f", -1},
        {"Add_8u", "Add_8u8u", -1},
        {"Add_1u", "Add_8u", 0},
        {"Foo_32fx", "Foo_32f", 0},
        // Descriptors: in-place last, AC4 after C, else bytes.
        {"Add_8u_C1R", "Add_8u_C1IR", -1},
        {"Add_8u_AC4IR", "Add_8u_C1R", 1},
        {"Add_8u_AC4R", "Add_8u_C3R", 1},
        {"Add_8u_C1R", "Add_8u_C3R", -1},
        {"Add_8u_C1R", "Add_8u_P3R", -1},
        {"Add_8u", "Add_8u_C1R", -1},
        {"Add_8u_AC4R", "Add_8u_AC4R", 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(sign(lxFunc(c.a).compare(lxFunc(c.b))), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(lxFunc(c.b).compare(lxFunc(c.a))), -c.sign) << c.b << " vs " << c.a;
    }
}
