// A test plug-in that does what the first line of its first file asks, after it has consumed that file (renamed
// it with ".done" appended) and appended one buffer line to FBuffer.txt of its company folder:
//   good      returns 0
//   chatter   prints to its standard output and error, then returns 0
//   crash     writes through a null pointer
//   abort     calls abort()
//   hang      sleeps for ever
//   exit      ends the process with exit code 3
//   scribble  writes nonsense on every pipe it has open besides 0-2 (the host's reply channel), then returns 0
#include "integration/ImportPluginApi.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string firstLine(const char* path)
{
    char line[64] = {};
    if (FILE* f = std::fopen(path, "rb")) {
        if (std::fgets(line, sizeof line, f) == nullptr)
            line[0] = '\0';
        std::fclose(f);
    }
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string companyFolder(const char* const* params, int count)
{
    for (int i = 0; i < count; ++i) {
        if (std::strncmp(params[i], "CompPath=", 9) == 0)
            return params[i] + 9;
    }
    return std::string();
}

void appendLine(const std::string& company, const std::string& line)
{
    if (FILE* f = std::fopen((company + "FBuffer.txt").c_str(), "ab")) {
        std::fputs((line + "\r\n").c_str(), f);
        std::fclose(f);
    }
}

void scribble()
{
    for (int fd = 3; fd < 256; ++fd) {
        struct stat info {
        };
        if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
            (void)!::write(fd, "\x01\xff nonsense\n", 12);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ImportAbiVersion(void)
{
    return KYX_IMPORT_ABI_VERSION;
}

extern "C" __attribute__((visibility("default"))) int ImportFiles(const char* const* files, int fileCount,
                                                                  const char* const* params, int paramCount,
                                                                  char* message, int messageSize)
{
    if (fileCount < 1) {
        std::snprintf(message, size_t(messageSize), "no file");
        return 1;
    }
    const std::string what = firstLine(files[0]);
    std::rename(files[0], (std::string(files[0]) + ".done").c_str());
    appendLine(companyFolder(params, paramCount), "imp_Control=7001,imp_Buyer1LastName=" + what);
    if (what == "chatter") {
        std::printf("KYXPLUG1 returned 0 0\nnonsense on standard output\n");
        std::fflush(stdout);
        std::fprintf(stderr, "nonsense on standard error\n");
    } else if (what == "crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (what == "abort") {
        std::abort();
    } else if (what == "hang") {
        for (;;)
            ::pause();
    } else if (what == "exit") {
        std::exit(3);
    } else if (what == "scribble") {
        scribble();
    }
    return 0;
}
