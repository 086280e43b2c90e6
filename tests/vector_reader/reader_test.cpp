/* The shared vector-file reader: the shapes of the NIST files are read, anything else fails. */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "support/vectors.h"

namespace {

using qeltest::readVectorPath;

/* A file holding `text` under the test's temporary folder, removed afterwards. */
class TextFile {
public:
    explicit TextFile(const std::string& text)
    {
        static int serial = 0;
        m_path = testing::TempDir() + "vector_reader_" + std::to_string(serial++) + ".rsp";
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~TextFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

TEST(VectorReader, ReadsSectionsRecordsAndFlags)
{
    TextFile f("# CAVS 21.0\r\n"
               "# comment\r\n"
               "\r\n"
               "[ENCRYPT]\r\n"
               "\r\n"
               "COUNT = 0\r\n"
               "KEY = 00ff\r\n"
               "PT =\r\n"
               "\r\n"
               "COUNT = 1\r\n"
               "KEY=0102\r\n"
               "[DECRYPT]\r\n"
               "COUNT = 0\r\n"
               "  KEY = aa bb  \r\n"
               "FAIL\r\n"
               "\r\n"
               "[L = 20]\n"
               "Len = 8\n");
    auto r = readVectorPath(f.path());
    ASSERT_EQ(4u, r.size());

    EXPECT_EQ("ENCRYPT", r[0].section);
    EXPECT_EQ(6, r[0].line);
    EXPECT_EQ(f.path() + ":6", r[0].where());
    EXPECT_EQ(0, r[0].number("COUNT"));
    EXPECT_EQ("00ff", qeltest::toHex(r[0].bytes("KEY")));
    EXPECT_TRUE(r[0].has("PT"));
    EXPECT_TRUE(r[0].bytes("PT").empty());
    EXPECT_FALSE(r[0].has("FAIL"));

    EXPECT_EQ("ENCRYPT", r[1].section); /* a header also ends the record before it */
    EXPECT_EQ("0102", r[1].text("KEY"));

    EXPECT_EQ("DECRYPT", r[2].section); /* COUNT starts again in every section */
    EXPECT_EQ(0, r[2].number("COUNT"));
    EXPECT_EQ("aabb", qeltest::toHex(r[2].bytes("KEY")));
    EXPECT_TRUE(r[2].has("FAIL"));
    EXPECT_EQ("", r[2].text("FAIL"));

    EXPECT_EQ("L = 20", r[3].section);
    EXPECT_EQ(8, r[3].number("Len"));
    EXPECT_THROW(r[3].text("Msg"), std::out_of_range);
}

TEST(VectorReader, MalformedFilesFailAtTheirLineAndGiveNoRecords)
{
    const struct {
        const char* text;
        const char* report; /* part of the failure message */
    } cases[] = {
        {"COUNT = 0\nKEY = 00\nKEY = 01\n", ":3: key repeated within one record: KEY = 01"},
        {"COUNT = 0\nKEY = 00\n\nCOUNT = 1\nCOUNT = 1\n", ":5: key repeated"},
        {"COUNT = 0\nKEY 00\n", ":2: neither"},
        {"COUNT = 0\n00112233\n", ":2: neither"},                /* a value continued on its own line */
        {"COUNT = 0\nfail\n", ":2: neither"},                    /* only the flag FAIL, as written */
        {"[ENCRYPT\nCOUNT = 0\n", ":1: section header without ']'"},
        {"COUNT = 0\n= 00\n", ":2: no key before '='"},
    };
    for (const auto& c : cases) {
        TextFile f(c.text);
        std::vector<qeltest::VectorRecord> r;
        EXPECT_NONFATAL_FAILURE(r = readVectorPath(f.path()), c.report);
        EXPECT_TRUE(r.empty()) << c.text;
    }
}

TEST(VectorReader, MissingFileFails)
{
    std::vector<qeltest::VectorRecord> r;
    EXPECT_NONFATAL_FAILURE(r = readVectorPath(testing::TempDir() + "no_such_vectors.rsp"), "cannot open vector file");
    EXPECT_TRUE(r.empty());
}

/* The strict rules hold for every CAVP response file of the collection, not only those read
 * by today's tests. */
TEST(VectorReader, EveryResponseFileOfTheCollectionReads)
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(QEL_VECTORS_DIR))
        if (e.is_regular_file() && e.path().extension() == ".rsp")
            files.push_back(e.path().string());
    ASSERT_GE(files.size(), 200u);
    for (const auto& file : files)
        EXPECT_FALSE(readVectorPath(file).empty()) << file;
}

}  // namespace
