// A scratch folder of the process's own under the system's temporary folder,
// for targets that must hand their input over as a file; removed when the
// process ends.  Its name is random, so runs side by side never share one.
#pragma once
#include <filesystem>
#include <random>
#include <string>

inline const std::filesystem::path& FuzzScratchFolder()
{
    struct Scratch {
        std::filesystem::path path;
        Scratch()
        {
            path = std::filesystem::temp_directory_path() / ("vorn-fuzz-" + std::to_string(std::random_device{}()));
            std::filesystem::create_directories(path);
        }
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Scratch scratch;
    return scratch.path;
}
