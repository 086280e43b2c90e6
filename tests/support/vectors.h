/* Reads test-vector files of the NIST CAVP kind and converts hex.
 *
 * A file holds "[SECTION]" headers, "#" comments and records: "Key = Value" lines (the value
 * may be empty), separated by blank lines or headers. A line holding only FAIL is a field
 * "FAIL" with an empty value: the record must be rejected. Any other line, a header without
 * its closing bracket, or a key repeated within one record fails the test at that line and
 * the file gives no records. */
#ifndef QEL_TEST_VECTORS_H
#define QEL_TEST_VECTORS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qeltest {

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const std::string& hex);
std::string toHex(const uint8_t* p, size_t n);
inline std::string toHex(const Bytes& b) { return toHex(b.data(), b.size()); }

struct VectorRecord {
    std::string file;
    int line = 0;                               /* where the record starts */
    std::string section;                        /* text of the last "[...]" header, e.g. "ENCRYPT" or "L = 20" */
    std::map<std::string, std::string> fields;  /* keys as written, values trimmed */

    bool has(const std::string& key) const { return fields.count(key) != 0; }
    const std::string& text(const std::string& key) const;
    Bytes bytes(const std::string& key) const;  /* hex value */
    long long number(const std::string& key) const;
    std::string where() const { return file + ":" + std::to_string(line); }
};

/* The records of a file below the vector collection's folder (e.g. "hashes/SHA2/SHA256ShortMsg.rsp").
 * A missing or malformed file is a test failure (and an empty list). */
std::vector<VectorRecord> readVectorFile(const std::string& relativePath);

/* Same, for a file given by its full path. */
std::vector<VectorRecord> readVectorPath(const std::string& path);

}  // namespace qeltest

#endif
