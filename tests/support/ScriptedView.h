#pragma once

// A view that records what the walks report and runs a test's own code at each yield.

#include "engine/ScanState.h"

#include <functional>
#include <string>
#include <vector>

namespace orbitest::test {

class ScriptedView final : public ScanView {
public:
    void progressChanged(int progress) override { progress_.push_back(progress); }
    void colorChanged(GaugeColor color) override { colors.push_back(color); }
    void activityChanged(const std::string& text) override { activities.push_back(text); }
    bool yield() override
    {
        ++yields;
        if (!onYield)
            return false;
        onYield(yields);
        return true;
    }

    [[nodiscard]] const std::vector<int>& progress() const { return progress_; }
    void clearProgress() { progress_.clear(); }

    int yields = 0;
    std::function<void(int)> onYield;
    std::vector<GaugeColor> colors;
    std::vector<std::string> activities;

private:
    std::vector<int> progress_;
};

// Records every box; the stop question is answered with answer.
class RecordingBoxes : public MessageBoxes {
public:
    void plain(const std::string& text) override { plains.push_back(text); }
    bool confirm(const std::string& text) override
    {
        confirms.push_back(text);
        return answer;
    }
    void information(const std::string& text) override { informations.push_back(text); }
    void errorReport(const std::string& text) override { errors.push_back(text); }

    bool answer = true;
    std::vector<std::string> plains, confirms, informations, errors;
};

} // namespace orbitest::test
