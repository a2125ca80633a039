#pragma once
// Which tests reach a database engine. CI runs the engine-neutral suites twice, on the embedded files and on the
// server; a test that never opens a database proves nothing new the second time. When KYX_TEST_ENGINE_RECORD
// names a file, every test process appends a line to it: "engine <test>" when the test reached an engine (a
// session's engine, the engine choice, the server database handed to a helper program), "free <test>" when it
// ran to its end without. A helper test program the test starts inherits the test's name and records its own
// engine use under it. cmake/KyxEngineFreeLabel.cmake reads the file for CTest: a test with a "free" line and no
// "engine" line is labelled engine_free. A test that ends early (a crash, a time-out) records nothing and so
// keeps its second run.
#include <QString>

namespace kyxtest
{

// Counts an engine reached by the running test (from any thread).
void NoteEngineUse();
// Whether the file is asked for: the test main then starts RecordEngineUse before the tests run.
bool EngineUseRecorded();
// Has gtest write the record of each test as it ends (and name the test to the processes it starts).
void RecordEngineUse();

} // namespace kyxtest
