#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace ashtest {

// A fresh engine for each test, stepped headless at a fixed frame time with a fixed seed.
class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // Steps `n` frames of kFrame seconds.
    void Frames(int n);
    // Steps frames until `seconds` of game time have passed (at the current time scale).
    void Seconds(float seconds);

    // A temporary folder removed after the test.
    const std::string& TempDir();
    // Points the cache at the one folder every test of this build shares, so that the synthesised
    // sounds are made once for the suite, not once per test (each test is a process of its own).
    // Called by SetUp and again by fixtures after Application::InitPaths; the tests of the cache
    // itself use folders of their own.
    static void ShareCache();

    ash::LogCapture log;

private:
    std::string tempDir_;
};

}  // namespace ashtest
