// Every test of this program keeps its key files in a scratch configuration directory,
// never in the real one of the user running the tests.

#include "test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

class scratch_user_config : public ::testing::Environment {
public:
    void SetUp() override {
        config_ = std::make_unique<test_support::temp_dir>();
        ::setenv("XDG_CONFIG_HOME", config_->path().c_str(), 1);
    }
    void TearDown() override { config_.reset(); }

private:
    std::unique_ptr<test_support::temp_dir> config_;
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new scratch_user_config);

} // namespace
