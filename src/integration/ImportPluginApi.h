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
 * NUL-terminated, at most messageSize bytes with the NUL). The program waits for the call to return.
 *
 * The call runs in a process of its own, the plug-in host "kyx-plughost" beside the program, one process per
 * call: the library is loaded there, called once and unloaded, and the process ends. Nothing is shared with the
 * program but the files. CompPath names a working folder of the call that holds a copy of the company's
 * FBuffer.txt (when there is one); the lines the plug-in adds to it are appended to the company's buffer after the
 * call returns, whatever it returned. A call that crashes, aborts, ends its process, scribbles on the host's
 * reply, or is still running after two minutes (it is then killed) adds nothing to the buffer, and each
 * file it was given that it consumed is put back. The plug-in's standard output and error go to the program's
 * standard error. */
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
