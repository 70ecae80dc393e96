#pragma once

#include "commands/CommandObserver.h"

#include "engine/ScanView.h"
#include "engine/StringList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// One change to a shown list, in the order the walks made them.
struct ListChange {
    enum class Kind : std::uint8_t {
        Append, // count texts were appended (the next count of ListChanges::appended)
        Remove, // the entry at index is gone; later entries moved up
        Clear, // the list is empty
        SelectLast, // "select the last entry": scroll it into view
    };
    Kind kind = Kind::Append;
    std::size_t value = 0; // Append: the count of texts; Remove: the index
};

// The changes of one list since the front end last took them. A clear drops every change
// before it, so what waits is never more than the list itself holds.
struct ListChanges {
    std::vector<ListChange> changes;
    // The texts of the Append changes, in order; the bytes of a list's entries are shared, not
    // copied (PackedTexts).
    PackedTexts appended;

    [[nodiscard]] bool empty() const { return changes.empty(); }
    void append(std::string_view text);
    // Appends the entry at index of list, sharing its bytes.
    void append(const StringList& list, std::size_t index);
    void remove(std::size_t index);
    void clear();
    void selectLast();
    // Counts one more appended text: into the Append change at the end, or a new one.
    void countAppend();
    // Adds later, the changes made after these, so that applying the result equals applying
    // these and then later. later is left empty.
    void takeLater(ListChanges& later);
};

// A message box the running command waits on; the front end's thread shows it and answers.
struct BoxRequest {
    enum class Kind : std::uint8_t { Plain, Confirm, Information, ErrorReport };
    Kind kind = Kind::Plain;
    std::string text;
};

// What the front end has to show that changed since it last looked: the two shown lists as
// changes, the rest as the latest value (absent when unchanged).
struct ScanUpdate {
    ListChanges passed;
    ListChanges failed;
    std::optional<int> progress;
    std::optional<GaugeColor> color;
    std::optional<std::string> activity;
    std::optional<std::string> scanCaption;
    std::array<std::optional<std::string>, 4> counters; // by Counter
    std::optional<BoxRequest> box; // the command waits until answerBox
    bool finished = false; // the command has returned; nothing follows
    std::string error; // what ended the command early, for the standard error report; empty if nothing

    [[nodiscard]] const std::optional<std::string>& counter(Counter item) const
    {
        return counters[static_cast<std::size_t>(item)];
    }
};

} // namespace orbitest
