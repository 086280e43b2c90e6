/*
 * Turns a vector file into records in one pass, line by line, and converts field values on demand.
 * The reader gathers fields into one current record and moves it to the result at a blank line, a
 * header or the end of input. Values stay text until an accessor of the record decodes them, so
 * bad hex or a bad number throws there and not while the file is read.
 */
#include "support/vectors.h"

#include <gtest/gtest.h>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace qeltest {

namespace {
// Stripping \r as well lets files with CRLF line ends parse like the others.
std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Bytes fromHex(const std::string& hex)
{
    Bytes out;
    int hi = -1;
    for (char c : hex) {
        if (c == ' ' || c == ':' || c == '\n')
            continue;
        int d = hexDigit(c);
        if (d < 0)
            throw std::invalid_argument("bad hex digit in: " + hex);
        // hi holds the first digit of a pair, or -1 between bytes: "4f" stores 4, then pushes 4 <<
        // 4 | 15 = 0x4f. Skipped separators leave it alone, so they may even split a pair.
        if (hi < 0) {
            hi = d;
        } else {
            out.push_back((uint8_t)(hi << 4 | d));
            hi = -1;
        }
    }
    if (hi >= 0)
        throw std::invalid_argument("odd number of hex digits: " + hex);
    return out;
}

std::string toHex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

const std::string& VectorRecord::text(const std::string& key) const
{
    auto it = fields.find(key);
    if (it == fields.end())
        throw std::out_of_range(where() + ": no field " + key);
    return it->second;
}

Bytes VectorRecord::bytes(const std::string& key) const { return fromHex(text(key)); }

// Base 0 takes the base from the prefix: "0x10" gives 16, but "010" is octal and gives 8.
long long VectorRecord::number(const std::string& key) const { return std::stoll(text(key), nullptr, 0); }

std::vector<VectorRecord> readVectorPath(const std::string& path)
{
    std::vector<VectorRecord> records;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot open vector file " << path;
        return records;
    }
    std::string line, section;
    VectorRecord current;
    int lineNo = 0;
    // The check for fields keeps runs of blank lines or headers from adding empty records.
    auto flush = [&]() {
        if (!current.fields.empty())
            records.push_back(std::move(current));
        current = VectorRecord();
    };
    /* A file that cannot be read whole gives no records: the caller's loop finds nothing and
     * the test fails on the reported line rather than passing on part of the file. */
    auto malformed = [&](const char* why, const std::string& text) {
        ADD_FAILURE() << path << ":" << lineNo << ": " << why << ": " << text;
        return std::vector<VectorRecord>();
    };
    while (std::getline(in, line)) {
        lineNo++;
        std::string t = trim(line);
        if (t.empty()) {
            flush();
            continue;
        }
        if (t[0] == '#')
            continue;
        if (t[0] == '[') {
            // A lone "[" fails here too, so the size is at least 2 below and size() - 2 cannot
            // wrap.
            if (t.back() != ']')
                return malformed("section header without ']'", t);
            flush();
            section = trim(t.substr(1, t.size() - 2));
            continue;
        }
        std::string key, value;
        // Splits at the first '=', so a value may itself contain one.
        size_t eq = t.find('=');
        if (eq != std::string::npos) {
            key = trim(t.substr(0, eq));
            value = trim(t.substr(eq + 1));
            if (key.empty())
                return malformed("no key before '='", t);
        } else if (t == "FAIL") {
            key = t; /* a record that must be rejected (authenticated decryption, key unwrapping) */
        } else {
            return malformed("neither \"Key = Value\", \"[section]\", \"#\" comment nor FAIL", t);
        }
        if (current.fields.empty()) {
            current.file = path;
            current.line = lineNo;
            current.section = section;
        }
        // emplace leaves an existing key untouched and returns false in second, which exposes the
        // repeat.
        if (!current.fields.emplace(key, value).second)
            return malformed("key repeated within one record", t);
    }
    // The last record may end at the end of the file with no blank line after it.
    flush();
    return records;
}

std::vector<VectorRecord> readVectorFile(const std::string& relativePath)
{
    return readVectorPath(std::string(QEL_VECTORS_DIR) + "/" + relativePath);
}

}  // namespace qeltest
