#pragma once

#include <gcode/reader/CNC.h>
#include <stocksim/ToolAssemblyProfile.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stocksim {

// One prepared move's place in the source: its 1-based line and the share of that line done
// when the move is done.
struct SourceProgress
{
    std::uint64_t line = 0;
    double endFraction = 0;
};

// A program replayed as straight G0/G1 lines in program coordinates, each behind a
// ";@FNK|SOURCE|line=L|begin=B|end=E|pace=P" record, and the source place of every move.
struct PreparedProgram
{
    std::string text;
    std::vector<SourceProgress> sourceProgress;
};

// The prepared program of the record read from source. Of the source's header records only
// ORIGIN, STOCK and TOOL are copied, so no text of the program can pose as a SOURCE record or
// any other record the preview reads; a laser that burns with no TOOL record of its own gets
// one, so the preview does not cut its moves with a default cutter. Laser moves run 0.2 mm
// into the stock, those that burn as cuts and the others as rapids, so the burns show as
// marks of even depth.
PreparedProgram writePreparedProgram(const gcode::CNC &cnc, const std::string &source);

// Default holder outlines (stop collar and spindle nose) above each cutting tool's shoulder.
std::map<int, ToolAssemblyProfile> buildToolAssemblyProfiles(const gcode::CNC &cnc);

// Reads, profiles and prepares one program on a thread of its own. The thread is owned: the
// destructor waits for it, so a preparation never outlives the driver that started it.
class GcodePreparation
{
public:
    struct Options
    {
        bool bottomSide = false;
        bool rotary = false;
        bool cylinderStock = false;
    };
    GcodePreparation(std::string program, Options options);
    ~GcodePreparation();
    GcodePreparation(const GcodePreparation &) = delete;
    GcodePreparation &operator=(const GcodePreparation &) = delete;

    bool isDone() const;
    // Waits for the thread (for tests and for a driver that must have the result now).
    void wait();
    // After done: the record (empty when the preparation failed), the profiles, the prepared
    // program and the error text, moved out.
    std::unique_ptr<gcode::CNC> takeCnc();
    std::map<int, ToolAssemblyProfile> takeProfiles();
    PreparedProgram takePreparedProgram();
    std::string error() const;

private:
    void run(const std::string &program, Options options);

    mutable std::mutex m_lock;
    bool m_done = false;
    std::unique_ptr<gcode::CNC> m_cnc;
    std::map<int, ToolAssemblyProfile> m_profiles;
    PreparedProgram m_prepared;
    std::string m_error;
    std::thread m_thread;
};

} // namespace stocksim
