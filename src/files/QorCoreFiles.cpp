/*
 * Fills the core's file-access table from the Qor file API. A replace writes a ".tmp" sibling,
 * then flushes, closes and renames it over the target, and only does so while each step has
 * returned 0.
 */
#include "files/QorCoreFiles.h"
#include "core/CxError.h"
#include "files/QorFile.h"

#include <cstdio>

namespace {
bool ChainExists(const char* path) { return QorFileExists(path); }
bool ChainRemove(const char* path) { return QorFileDelete(path) == 0; }

int ChainReplace(const char* path, const void* data, uint32_t size)
{
    char temp[300];
    snprintf(temp, sizeof temp, "%s.tmp", path);
    QorFileHandle* file = QorFileOpen(temp, CBF_CREATE | CBF_BINARY);
    if (!file) return ERR_CREATE_FILE;
    int code = QorFileWrite(file, data, size);
    if (!code) code = QorFileFlush(file);
    QorFileClose(file);
    if (!code) code = QorFileRename(temp, path);
    // A failed write, flush or rename removes the temporary file. The return then keeps
    // ERR_DISK_FULL as it is and turns every other code into ERR_WRITE_FILE.
    if (code) QorFileDelete(temp);
    return !code ? 0 : code == ERR_DISK_FULL ? ERR_DISK_FULL : ERR_WRITE_FILE;
}

const CxCoreFileAccess kChainFiles = {ChainExists, ChainRemove, QorFileReadAll, ChainReplace};
}  // namespace

const CxCoreFileAccess* QorCoreFileAccess() { return &kChainFiles; }
