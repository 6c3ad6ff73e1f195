#pragma once

#include <QLoggingCategory>

// Engineer log of the installation tool, in English, on stderr. Secrets are
// never written to it: at most whether one is set.
Q_DECLARE_LOGGING_CATEGORY(lcSetup)
