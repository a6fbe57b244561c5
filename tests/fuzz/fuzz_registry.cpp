// The registry file: any bytes as the registry's .ini file, read for the
// values the game asks of it (install and disc paths, shell folders, the
// DirectX version) into buffers of several sizes, by the key forms the game
// and a player's file may use.
#include "core/CxPaths.h"
#include "platform/registry/PlatformRegistry.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::string RegistryFile()
{
    static std::string file = [] {
        std::filesystem::path home = FuzzScratchFolder();
        std::filesystem::create_directories(home / "Marloft");
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        char path[1024];
        PlatRegistryFilePath(path, sizeof path);
        return std::string(path);
    }();
    return file;
}

const struct {
    int root;
    const char* key;
    const char* value;
} kReads[] = {
    {PLAT_REG_LOCAL_MACHINE, "Software\\Corvalen\\Vorn", "InstallPath"},
    {PLAT_REG_LOCAL_MACHINE, "SOFTWARE\\corvalen\\vorn\\", "CDPath"},
    {PLAT_REG_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", "Version"},
    {PLAT_REG_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData"},
    {PLAT_REG_USERS, "", ""},
    {-7, "\\\\", "\"quoted\""},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18)) return 0;
    {
        std::ofstream out(RegistryFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (const auto& read : kReads) {
        char small[8], large[300];
        PlatRegistryRead(read.root, read.key, read.value, small, sizeof small);
        PlatRegistryRead(read.root, read.key, read.value, large, sizeof large);
        ReadRegistryText(read.root, read.key, read.value, large, sizeof large);
    }
    return 0;
}
