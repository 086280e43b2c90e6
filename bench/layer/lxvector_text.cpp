// Test-data vectors as one line of text: each element in a fixed-width field, complex
// elements as " (re,im)".
#include <cstdio>

#include "layer/lxvector.h"
#include "layer/lxvector_bytes.h"

// Turns vector elements into fixed-width text. getDataString chooses a printf format and a pair of
// component and argument types from the type code, and render loads each component through lxLoad,
// so misaligned data can be read, then formats it and appends it to the line. The Format overloads
// build the 64-bit formats at run time because their length prefix comes from tbString; their
// argument is never read, so null pointers are enough. getByteString ignores types and shows raw
// bytes.
tbString Format(unsigned long long*) { return tbString("%24") + tbString::prefixI64() + "u"; }
tbString Format(long long*) { return tbString("%24") + tbString::prefixI64() + "d"; }
tbString Format(Qel64sc*)
{
    tbString f(" (%24");
    f << tbString::prefixI64() << "d,%24" << tbString::prefixI64() << "d)";
    return f;
}

namespace {

// n elements at p, each formatted from its one or two components of type C, converted to
// the argument type A that the format reads.
template <class C, class A>
tbString render(const char* format, const void* p, int n, bool complex)
{
    tbString text;
    // The widest piece is a 64-bit complex element: 2 + 24 + 1 + 24 + 1 = 52 characters, so both
    // size limits below leave room.
    char piece[128];
    for (int e = 0; e < n; ++e) {
        if (complex)
            std::snprintf(piece, 128, format, (A)lxLoad<C>(p, 2 * e), (A)lxLoad<C>(p, 2 * e + 1));
        else
            std::snprintf(piece, 64, format, (A)lxLoad<C>(p, e));
        text << piece;
    }
    return text;
}

}  // namespace

tbString lxVector::getDataString(lxType t, const void* p, int n)
{
    if (p == nullptr || n < 1)
        return tbString("");
    // Named strings keep the buffers behind c_str() alive while render uses them.
    tbString f64u = Format((unsigned long long*)nullptr);
    tbString f64s = Format((long long*)nullptr);
    tbString f64sc = Format((Qel64sc*)nullptr);
    switch (t) {
    // Each width exceeds the longest value by at least one, so neighbours stay separated: 255
    // fills 3 of 4 places, and -128 fills 4 of 5 in the signed case.
    case lx8u: return render<unsigned char, unsigned>("%4u", p, n, false);
    case lx16u: return render<unsigned short, unsigned>("%6u", p, n, false);
    case lx32u: return render<unsigned int, unsigned>("%11u", p, n, false);
    case lx64u: return render<unsigned long long, unsigned long long>(f64u.c_str(), p, n, false);
    case lx8s: return render<signed char, int>("%5d", p, n, false);
    case lx16s: return render<short, int>("%7d", p, n, false);
    case lx32s: return render<int, int>("%12d", p, n, false);
    case lx64s: return render<long long, long long>(f64s.c_str(), p, n, false);
    case lx32f: return render<float, double>("%14.6g", p, n, false);
    case lx64f: return render<double, double>("%20.12g", p, n, false);
    case lx8sc: return render<signed char, int>(" (%5d,%5d)", p, n, true);
    case lx16sc: return render<short, int>(" (%7d,%7d)", p, n, true);
    case lx16uc: return render<unsigned short, unsigned>(" (%6u,%6u)", p, n, true);
    case lx32sc: return render<int, int>(" (%12d,%12d)", p, n, true);
    case lx64sc: return render<long long, long long>(f64sc.c_str(), p, n, true);
    case lx32fc: return render<float, double>(" (%14.6g,%14.6g)", p, n, true);
    case lx64fc: return render<double, double>(" (%20.12g,%20.12g)", p, n, true);
    case lxUndef: break;
    }
    return tbString("");
}

tbString lxVector::getByteString(const void* p, int n)
{
    tbString text;
    if (p == nullptr || n < 1)
        return tbString("");
    char piece[16];
    for (int i = 0; i < n; ++i) {
        // Reading as unsigned char prevents sign extension, so 0xFF prints as " FF". Bytes appear
        // in memory order: a 16-bit 1 on a little-endian machine shows as " 01 00".
        std::snprintf(piece, sizeof piece, " %02X", ((const unsigned char*)p)[i]);
        text << piece;
    }
    return text;
}
