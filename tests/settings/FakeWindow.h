#pragma once

#include "settings/SettingsTexts.h"
#include "settings/SettingsWindow.h"

#include "engine/ScanState.h"

#include <string>
#include <utility>
#include <vector>

namespace orbitest::test {

// The main window as the settings see it, in its design state, recording what is written and
// what the gauge and activity panel showed at every yield.
class FakeWindow final : public SettingsWindow, public ScanView {
public:
    explicit FakeWindow(ScanState& state) { state.setView(this); }

    void setCheckPanel(const std::string& text) override { checkPanel = text; }
    void setConfigPanel(const std::string& text) override { configPanel = text; }
    void setDriveEntryCaption(const std::string& text) override { caption = text; }

    void progressChanged(int value) override { progress = value; }
    void colorChanged(GaugeColor) override { }
    void activityChanged(const std::string& text) override
    {
        activity = text;
        activities.push_back(text);
    }
    bool yield() override
    {
        yields.emplace_back(activity, progress);
        return false;
    }

    std::string checkPanel = "Check time : 5 sec.";
    std::string activity = "Redy.";
    std::string configPanel = "Default config";
    std::string caption = NoDriveCaption;
    int progress = 0;
    std::vector<std::string> activities;
    std::vector<std::pair<std::string, int>> yields; // activity and gauge at each yield
};

} // namespace orbitest::test
