#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>
#include <memory>

// The one Qt application of a test binary: made before the first test, ended after the last.
// A binary gets it by linking one of the kinds of tests/support/CMakeLists.txt: dewlight_test_core,
// dewlight_test_gui for fonts and painting, or dewlight_test_widgets for widgets.
namespace DewlightTest {

template <class Application> class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<Application>(argc_, argv_); }
    void TearDown() override {
        // Objects released with deleteLater() go while Qt's own globals still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application_.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "dewlight-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<Application> application_;
};

template <class Application> bool addApplication() {
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<Application>);
    return true;
}

} // namespace DewlightTest
