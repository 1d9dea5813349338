// File names, as bytes, held in one buffer: a folder of 100,000 entries
// costs two allocations instead of one per name.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameList {
public:
    void Append(std::string_view name)
    {
        bytes_.append(name);
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }

    std::size_t Size() const { return ends_.size(); }
    bool Empty() const { return ends_.empty(); }
    std::size_t ByteSize() const { return bytes_.size(); }

    std::string_view operator[](std::size_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

    QByteArray Bytes(std::size_t i) const
    {
        const std::string_view name = (*this)[i];
        return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
    }

    void Reserve(std::size_t names, std::size_t bytes)
    {
        ends_.reserve(names);
        bytes_.reserve(bytes);
    }

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // where each name ends in bytes_
};
