#pragma once
/* The calling interface of a dealer-system import plug-in: a shared library "<prefix>Import.so" in the
 * program's import folder that exports, with C linkage,
 *
 *     int ImportAbiVersion(void);              returns KYX_IMPORT_ABI_VERSION
 *     int ImportFiles(const char* const* files, int fileCount,
 *                     const char* const* params, int paramCount,
 *                     char* message, int messageSize);
 *
 * files:  full paths of the dealer-system files (UTF-8), possibly none.
 * params: "name=value" lines (UTF-8) in this order: DataPath, TblsPath, CompPath, ImpPath, LogPath,
 *         ImportCSVPath, and DebugMode=DEBUG only while a debugger is attached.
 * The plug-in appends one line per deal to "FBuffer.txt" in CompPath, holding the lock file "FBuffer.lck"
 * (a QLockFile) while it writes, and must not leave consumed files matching the import extension in the
 * import folder. The buffer is UTF-8 text, lines ended by CR LF, in the line format of BufferLineFormat.h:
 * names and values lose leading and trailing blanks and tabs and nothing else; a line holds no NUL and no
 * line break and is at most 65,536 bytes long (kMaxBufferLineBytes; a longer line is not imported). A line
 * that is not valid UTF-8 is read as Windows-1252. The lines of one dealer-system file are appended together
 * or not at all, and a line the buffer already holds is not appended again.
 * It returns 0 on success; any other value is a failure, described in message (UTF-8,
 * NUL-terminated, at most messageSize bytes with the NUL). The program waits for the call to return. */
#ifdef __cplusplus
extern "C" {
#endif

#define KYX_IMPORT_ABI_VERSION 1

typedef int (*KyxImportAbiVersionFn)(void);
typedef int (*KyxImportFilesFn)(const char* const* files, int fileCount, const char* const* params, int paramCount,
                                char* message, int messageSize);

#ifdef __cplusplus
}
#endif
