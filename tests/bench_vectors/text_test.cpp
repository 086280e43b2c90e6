// Test-data vectors as text.
#include <climits>
#include <cstring>
#include <string>

#include "fixture.h"

namespace {

// The raw bytes of a list of values of one type.
template <class T>
std::string raw(std::initializer_list<T> values)
{
    std::string bytes;
    for (T v : values)
        bytes.append((const char*)&v, sizeof v);
    return bytes;
}

std::string pad(int spaces, const std::string& text) { return std::string(spaces, ' ') + text; }

}  // namespace

TEST_F(VectorTest, DataStrings)
{
    struct { lxType type; std::string bytes; std::string text; } cases[] = {
        {lx8u, raw<unsigned char>({1, 12, 255}), "   1  12 255"},
        {lx16u, raw<unsigned short>({65535}), " 65535"},
        {lx32u, raw<unsigned>({4294967295u}), " 4294967295"},
        {lx64u, raw<unsigned long long>({18446744073709551615ull}), pad(4, "18446744073709551615")},
        {lx8s, raw<signed char>({-128, 5}), " -128    5"},
        {lx16s, raw<short>({-32768}), " -32768"},
        {lx32s, raw<int>({INT_MIN}), " -2147483648"},
        {lx64s, raw<long long>({-5, LLONG_MAX}), pad(22, "-5") + pad(5, "9223372036854775807")},
        {lx32f, raw<float>({1.5f}), pad(11, "1.5")},
        {lx64f, raw<double>({0.1, -1e-300}), pad(17, "0.1") + pad(13, "-1e-300")},
        {lx8sc, raw<signed char>({-128, 127}), " ( -128,  127)"},
        {lx16sc, raw<short>({-3, 7}), " (     -3,      7)"},
        {lx16uc, raw<unsigned short>({65535, 0}), " ( 65535,     0)"},
        {lx32sc, raw<int>({-1, 2, 3, 4}), " (          -1,           2) (           3,           4)"},
        {lx64sc, raw<long long>({LLONG_MIN, 1}), " (" + pad(4, "-9223372036854775808") + "," + pad(23, "1") + ")"},
        {lx32fc, raw<float>({1.5f, -2}), " (" + pad(11, "1.5") + "," + pad(12, "-2") + ")"},
        {lx64fc, raw<double>({1e300, -0.25}), " (" + pad(14, "1e+300") + "," + pad(15, "-0.25") + ")"},
    };
    for (auto& c : cases) {
        std::string type = s(lxFunc::typeToString(c.type));
        SCOPED_TRACE(type);
        int n = (int)c.bytes.size() / lxTypeSize(c.type);
        EXPECT_EQ(s(lxVector::getDataString(c.type, c.bytes.data(), n)), c.text);
        EXPECT_EQ(s(lxVector::getDataString(c.type, c.bytes.data(), 0)), "");
        EXPECT_EQ(s(lxVector::getDataString(c.type, nullptr, n)), "");

        // The same through a vector, placed off alignment.
        lxVector v(c.type);
        EXPECT_EQ(s(v.getString()), "");  // no storage
        ASSERT_TRUE(v.createVector(n, 5));
        std::memcpy(v.m_pData, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s(v.getString()), c.text);
    }
    const char anything[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(s(lxVector::getDataString(lxUndef, anything, 8)), "");
    EXPECT_EQ(s(lxVector::getDataString((lxType)0x308, anything, 8)), "");

    EXPECT_EQ(s(Format((unsigned long long*)nullptr)), "%24Lu");
    EXPECT_EQ(s(Format((long long*)nullptr)), "%24Ld");
    EXPECT_EQ(s(Format((Qel64sc*)nullptr)), " (%24Ld,%24Ld)");
}

TEST_F(VectorTest, ByteStrings)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(s(lxVector::getByteString(bytes, 2)), " 0A FF");
    EXPECT_EQ(s(lxVector::getByteString(bytes, 3)), " 0A FF 00");
    EXPECT_EQ(s(lxVector::getByteString(bytes, 0)), "");
    EXPECT_EQ(s(lxVector::getByteString(nullptr, 2)), "");
}
