#include "acquisition/live_updates.h"

namespace qv {

// The function-local static gives one shared signal source, built on the first call.
LiveUpdates& Live() {
  static LiveUpdates instance;
  return instance;
}

}  // namespace qv
