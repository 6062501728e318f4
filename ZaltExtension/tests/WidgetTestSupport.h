#pragma once

// What the widget's tests share: the application object and its event loop, and log captures.
#include "support/LogCapture.h"
#include "support/TestApplication.h"
