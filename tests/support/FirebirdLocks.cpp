#include "desktop/Session.h"
#include "support/Scratch.h"

// Runs before any test touches the embedded engine. The session is made here, first, so that
// it is the last to go at exit and its end stops the engine after every other user of it,
// also in a program that only ran tests of the client itself.
namespace {
const bool kLocksInBuildFolder =
    (selvane::testsupport::KeepFirebirdLocksInBuildFolder(), selvane::Session(), true);
}  // namespace
