#pragma once
// A scratch folder of one fuzzing process, for targets whose entry point reads a
// file: on a RAM disk when there is one, removed when the process ends normally.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzScratch {
public:
    explicit FuzzScratch(const std::string& what) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir_ = (base / ("fps-fuzz-" + what + "-" + std::to_string(getpid()))).string();
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
    }
    ~FuzzScratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FuzzScratch(const FuzzScratch&) = delete;
    FuzzScratch& operator=(const FuzzScratch&) = delete;

    const std::string& dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the bytes as the file `name` in the folder (replacing it).
    std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
        std::string path = Path(name);
        WriteFile(path, data, size);
        return path;
    }

    // The whole file (empty when it cannot be read).
    static std::string ReadFile(const std::string& path) {
        std::string text;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }

    // Replaces the file with the bytes; a scratch file that cannot be written stops the run.
    static void WriteFile(const std::string& path, const void* data, size_t size) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }

private:
    std::string dir_;
};
