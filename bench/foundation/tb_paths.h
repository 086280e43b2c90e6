// Where the benchmark's files live: the input directory (ini file, data and option files)
// and the output directory (console copy, tables, end-of-run file) both default to the
// program's own directory; a relative directory is taken relative to it too.
// The session class derives from tbSessionPaths, so these are reached as tbSession::...
// They live in the foundation because the file streams resolve every name through them; the
// session only sets the directories and the default name from its options.
#pragma once

#include "foundation/tb_string.h"

// Default extensions of the files named by options.
extern const char* const extIni;   // ".ini"
extern const char* const extOut;   // ".txt"
extern const char* const extCsv;   // ".csv"
extern const char* const extName;  // "_name.csv"
extern const char* const extSum;   // "_sum.csv"
extern const char* const extSgl;   // ".end"

class tbSessionPaths {
public:
    static void setInDir(tbString dir);
    static void setOutDir(tbString dir);
    static void setDefName(tbString name);

    static tbString genDirName(tbString dir);
    static tbString genPathName(tbString dir, tbString name, tbString ext);
    static tbString genInPath(tbString name, tbString ext) { return genPathName(m_inDir, name, ext); }
    static tbString genOutPath(tbString name, tbString ext) { return genPathName(m_outDir, name, ext); }

    static tbString getInPath(tbString name);
    static tbString getOutPath(tbString name);

    static tbString m_exePath;  // the first process argument
    static tbString m_inDir;    // ends in a slash or backslash, or empty
    static tbString m_outDir;
    static tbString m_defName;  // file title for options that name no file
};

// True for "/x", "\x" and "C:x".
bool tbIsAbsolutePath(const tbString& path);

// The path of a file that code opens in `dir`; names already below `dir` are kept.
tbString getDirPath(tbString name, tbString dir);
