/*
 * Reads the system's wall clock through one stateless object, built on first use and shared
 * afterwards.
 */
#include "core/clock.h"

namespace orvik {
namespace {

class system_clock_source final : public clock {
public:
    time_point now() const override { return std::chrono::system_clock::now(); }
};

} // namespace

const clock& system_time() {
    static const system_clock_source source;
    return source;
}

} // namespace orvik
