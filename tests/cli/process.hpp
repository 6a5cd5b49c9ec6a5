#pragma once
// The process runner moved to the shared test support.
#include "support/process.hpp"
