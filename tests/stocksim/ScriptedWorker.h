#pragma once

#include <QByteArray>
#include <QtGlobal>

// The fake worker beside the tests reads its script from the environment it inherits.
class ScriptedWorker
{
public:
    explicit ScriptedWorker(const char *script) { qputenv("FENRIK_FAKE_WORKER", script); }
    ~ScriptedWorker() { qunsetenv("FENRIK_FAKE_WORKER"); }
};
