#pragma once

#include <QString>

// A new random (version 4) identity for a record, braced as QUuid::toString writes it.
// QUuid::createUuid asks the processor's or the system's generator for every identity, which
// costs microseconds; a project read builds thousands of records and tools whose identities
// the file then replaces. Identities only tell records apart, so a generator seeded once per
// thread from the system's entropy is enough. Any thread.
QString newRecordId();
