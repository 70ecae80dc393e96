#pragma once

#include "FileRescueResult.h"
#include "engine/PackedTexts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// Where the copy of a path relative to the target folder (Windows form) is, as the user knows it:
// the target folder's displayPath, as a function that outlives the folder.
using TargetNamer = std::function<std::string(std::string_view relative)>;

// The results of a rescue's files, in the order they were met, packed as the scan's lists are: a
// rescue of a million files keeps each entry's bytes once, its numbers, and nothing else (the
// target and the map's name are made from the entry again when asked for, a why and bad ranges
// only where a file has them). Copies share the results, so a report holds them without a copy.
// Appending is for the run that makes them; every copy sees what it appends.
class RescueFiles {
public:
    // An empty list whose targets nobody asks for (its results' target stays as given).
    RescueFiles();
    // The results of a rescue below a scan root rootSize bytes long, named by namer.
    RescueFiles(TargetNamer namer, std::size_t rootSize);

    // Appends result. Its target and map are taken to be what the namer gives for its entry.
    void push_back(const FileRescueResult& result);
    // Turns every file's read timings into its slow and weak areas (areasOf, once the run's median
    // read is known) and lets go of the timings.
    void classifyTimings(const std::function<SectorTimings::Areas(const SectorTimings::Timings&)>& areasOf);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return size() == 0; }
    // The result at index, made again from what is kept.
    [[nodiscard]] FileRescueResult operator[](std::size_t index) const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FileRescueResult;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FileRescueResult;

        const_iterator() = default;
        FileRescueResult operator*() const { return (*m_files)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }

    private:
        friend class RescueFiles;
        const_iterator(const RescueFiles* files, std::size_t index)
            : m_files(files)
            , m_index(index)
        {
        }
        const RescueFiles* m_files = nullptr;
        std::size_t m_index = 0;
    };

    [[nodiscard]] const_iterator begin() const { return { this, 0 }; }
    [[nodiscard]] const_iterator end() const { return { this, size() }; }

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};

} // namespace orbitest
