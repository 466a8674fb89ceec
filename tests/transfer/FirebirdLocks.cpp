#include "support/Scratch.h"

// Runs before any test touches the embedded engine.
namespace {
const bool kLocksInBuildFolder = (selvane::testsupport::KeepFirebirdLocksInBuildFolder(), true);
}  // namespace
