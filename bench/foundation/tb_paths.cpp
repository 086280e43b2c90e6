/*
 * Builds the full paths of files from a directory, a name and a default extension. The directories
 * are stored with a closing separator so that a name can be appended as it is, and absolute names
 * pass through unchanged. m_exePath has to be set before the directories and the default name,
 * because both can fall back on it.
 */
#include "foundation/tb_paths.h"

const char* const extIni = ".ini";
const char* const extOut = ".txt";
const char* const extCsv = ".csv";
const char* const extName = "_name.csv";
const char* const extSum = "_sum.csv";
const char* const extSgl = ".end";

tbString tbSessionPaths::m_exePath;
tbString tbSessionPaths::m_inDir;
tbString tbSessionPaths::m_outDir;
tbString tbSessionPaths::m_defName;

bool tbIsAbsolutePath(const tbString& path)
{
    return path[0] == '/' || path[0] == '\\' || (path.length() >= 2 && path[1] == ':');
}

void tbSessionPaths::setInDir(tbString dir)
{
    m_inDir = genDirName(dir);
}

void tbSessionPaths::setOutDir(tbString dir)
{
    m_outDir = genDirName(dir);
}

void tbSessionPaths::setDefName(tbString name)
{
    m_defName = name.empty() ? m_exePath.getFileTitle() : name;
}

tbString tbSessionPaths::genDirName(tbString dir)
{
    if (dir.empty())
        return m_exePath.getFileDir();
    char last = dir[dir.length() - 1];
    if (last != '/' && last != '\\')
        dir << '/';
    return tbIsAbsolutePath(dir) ? dir : m_exePath.getFileDir() + dir;
}

tbString tbSessionPaths::genPathName(tbString dir, tbString name, tbString ext)
{
    if (tbIsAbsolutePath(name))
        return name;
    if (name.empty())
        name = m_defName + ext;
    // A dot anywhere in the name rules out the default extension: with ".txt", run becomes run.txt
    // while run.log stays.
    if (!name.found("."))
        name << ext;
    return dir + name;
}

tbString getDirPath(tbString name, tbString dir)
{
    if (tbIsAbsolutePath(name))
        return name;
    if (dir.empty())
        return tbSessionPaths::m_exePath.getFileDir() + name;
    // Keeps a path already built by genPathName from getting the directory twice.
    if (name.substr(0, dir.length()) == dir)
        return name;
    return dir + name;
}

tbString tbSessionPaths::getInPath(tbString name)
{
    return getDirPath(name, m_inDir);
}

tbString tbSessionPaths::getOutPath(tbString name)
{
    return getDirPath(name, m_outDir);
}
