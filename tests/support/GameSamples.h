// The game file samples of tests/read/<folder>/ (ORVANE_SAMPLES), each with
// the screens its own writer says it holds (<file>.screens, 6912 bytes a
// screen, in the order the pipeline gives them). Plain C++, no Qt.
#pragma once

#include "formats.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game_samples {

using Bytes = std::vector<std::byte>;

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bytes bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

struct Sample {
    std::string name;  // folder/file, for messages
    std::string ending;
    Bytes bytes;
    Bytes screens;  // its .screens file
};

// The game files of `folders`, in name order within each: the files whose
// ending is a game file's (not their .screens, nor anything else there).
inline std::vector<Sample> ReadSamples(const std::vector<std::string>& folders)
{
    const std::filesystem::path samples = ORVANE_SAMPLES;
    std::vector<Sample> found;
    for (const std::string& folder : folders) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(samples / folder))
            paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const std::filesystem::path& path : paths) {
            const std::string ending = screen::EndingOf(std::string_view(path.filename().string()));
            if (screen::GameKind(ending) == nullptr)
                continue;
            found.push_back({folder + "/" + path.filename().string(), ending, ReadFile(path),
                             ReadFile(path.string() + ".screens")});
        }
    }
    return found;
}

inline const Sample& Named(const std::vector<Sample>& samples, const std::string& name)
{
    for (const Sample& sample : samples)
        if (sample.name == name)
            return sample;
    throw std::runtime_error("no sample " + name);
}

}  // namespace game_samples
